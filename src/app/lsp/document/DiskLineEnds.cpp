/*
 * Reads a file's raw bytes in one pass and counts its line feeds by whether a carriage return
 * stands right before them. The path is checked before the open and the descriptor after it; then
 * one loop carries the line number and the previous byte from piece to piece, until the file ends
 * or a byte 26 is met. Failures go through one helper that stores the reason, if the caller wants
 * it, and gives no value.
 */
#include "app/lsp/document/DiskLineEnds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vl::lsp {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfText = 26;

std::optional<DiskLineEnds> Failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<DiskLineEnds> ReadDiskLineEnds(const std::string &path, QString *error)
{
    // A named pipe or a device would block the open or never end; a theme is a plain file.
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return Failed(error, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        return Failed(error, QStringLiteral("not a regular file"));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failed(error, QString::fromLocal8Bit(std::strerror(errno)));
    // The path may name something else by now than what stat saw, so the descriptor itself is
    // checked too. O_NONBLOCK above keeps the open from waiting if that is a pipe.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failed(error, QStringLiteral("not a regular file"));
    }

    DiskLineEnds ends;
    qint64 line = 0;
    // Kept across reads, so a CR LF split between two pieces still counts as one line end.
    char previous = 0;
    std::array<char, 65536> buffer;
    bool ended = false;
    while (!ended) {
        const ssize_t read = ::read(fd, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            // Saved first, as close may change errno.
            const int cause = errno;
            ::close(fd);
            return Failed(error, QString::fromLocal8Bit(std::strerror(cause)));
        }
        if (read == 0)
            break;
        for (ssize_t i = 0; i < read; ++i) {
            const char c = buffer[static_cast<size_t>(i)];
            if (c == kEndOfText) {
                ended = true;
                break;
            }
            if (c == kLineFeed) {
                if (previous == kCarriageReturn) {
                    ++ends.crLfLineEnds;
                } else {
                    if (ends.firstLoneLine < 0)
                        ends.firstLoneLine = line;
                    ++ends.loneLineFeeds;
                    // The line of a CR LF was counted at its CR, so just a lone LF adds one here.
                    // The bytes "a LF b CR LF c LF" give two lone line feeds, one CR LF, and 0 as
                    // the first lone line.
                    ++line;
                }
            } else if (c == kCarriageReturn) {
                ++line;
            }
            previous = c;
        }
    }
    ::close(fd);
    return ends;
}

} // namespace vl::lsp
