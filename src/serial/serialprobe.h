#pragma once

#include "link/portproblem.h"

#include <QString>

// Opens `device` briefly (non-blocking, never as the controlling terminal) and says what
// stands in the way of using it as a serial port. With `needUart`, a terminal whose driver
// reports no UART behind it (a /dev/ttyS node of a port the machine lacks) counts as
// NoDevice. A device another program holds exclusively gives Busy.
[[nodiscard]] PortFailure probeSerialDevice(const QString& device, bool needUart = false);

// The problem an errno value from open(2) stands for.
[[nodiscard]] PortProblem problemOfErrno(int error);

// The name of the group that owns `path`; empty when it cannot be told.
[[nodiscard]] QString owningGroup(const QString& path);
