/*
 * Passes a QIODevice's reads and writes straight to a file descriptor. Both repeat a call that a
 * signal interrupted. A read returns after its first successful call, while a write goes on until
 * all bytes are out or an error ends it.
 */
#include "app/lsp/protocol/FileDescriptorDevice.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vl::lsp {

FileDescriptorDevice::FileDescriptorDevice(int fd, QObject *parent) : QIODevice(parent), fd_(fd) {}

qint64 FileDescriptorDevice::readData(char *data, qint64 maxSize)
{
    while (true) {
        const ssize_t read = ::read(fd_, data, static_cast<size_t>(maxSize));
        if (read >= 0)
            return read;
        if (errno != EINTR) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
    }
}

qint64 FileDescriptorDevice::writeData(const char *data, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        // A pipe may take just part of the bytes, so each round starts after those already
        // written.
        const ssize_t result = ::write(fd_, data + written, static_cast<size_t>(size - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            // Earlier rounds may have written some bytes, and -1 does not tell the caller how
            // many.
            return -1;
        }
        written += result;
    }
    return written;
}

} // namespace vl::lsp
