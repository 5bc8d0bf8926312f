#include "serialprobe.h"

#include <cerrno>

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

PortProblem problemOfErrno(int error)
{
    switch (error) {
    case 0:
        return PortProblem::None;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return PortProblem::NoDevice;
    case EACCES:
    case EPERM:
    case EROFS:
        return PortProblem::PermissionDenied;
    case EBUSY:
    case EAGAIN:
        return PortProblem::Busy;
    case EISDIR:
    case ENOTTY:
        return PortProblem::NotSerial;
    default:
        return PortProblem::Other;
    }
}

QString owningGroup(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return {};
    // getgrgid_r with a buffer of its own: no static storage shared with other callers.
    group entry{};
    group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(st.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return {};
    return QString::fromLocal8Bit(found->gr_name);
}

PortFailure probeSerialDevice(const QString& device, bool needUart)
{
    PortFailure failure;
    failure.device = device;
    if (device.isEmpty()) {
        failure.problem = PortProblem::NoDevice;
        return failure;
    }
    const QByteArray path = device.toLocal8Bit();
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0) {
        failure.problem = problemOfErrno(errno);
        return failure;
    }
    if (!S_ISCHR(st.st_mode)) {
        failure.problem = PortProblem::NotSerial;
        return failure;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure.problem = problemOfErrno(errno);
        if (failure.problem == PortProblem::PermissionDenied)
            failure.group = owningGroup(device);
        return failure;
    }
    if (::isatty(fd) != 1) {
        failure.problem = PortProblem::NotSerial;
    } else if (needUart) {
        serial_struct info{};
        if (::ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type == PORT_UNKNOWN)
            failure.problem = PortProblem::NoDevice;
    }
    ::close(fd);
    return failure;
}
