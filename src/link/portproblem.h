#pragma once

#include <QString>

// Why a port could not be opened or tested, as the system told it: a serial port, or a port
// bound to a PC/SC reader. The words only: each reader finds its own (a serial device:
// serial/serialprobe.h).
enum class PortProblem
{
    None,             // it opened, or it was never tried
    NoDevice,         // no such device (or no UART behind a /dev/ttyS node)
    PermissionDenied, // the user may not open it (not in the group that owns it)
    Busy,             // another program holds it
    NotSerial,        // it opens, but it is not a terminal
    Other,            // any other failure
    NoService,        // a PC/SC port: the PC/SC service (pcscd) is not running
    NoReader,         // a PC/SC port: no PC/SC reader of the name bound to the port
};

// The last failure on one port: the problem, the device it concerns and, for a permission
// problem, the group that owns the device (the group to join); for a serial port busy through
// its lock file, where that file lies (it may have been left by a program that died).
struct PortFailure
{
    PortProblem problem = PortProblem::None;
    QString device;
    QString group;
    QString lockFile;
};
