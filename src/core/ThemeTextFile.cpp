#include "core/ThemeTextFile.h"

#include "core/AnalysisErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vl {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfText = 26;
constexpr qint64 kChunkSize = 64 * 1024;

} // namespace

ThemeTextFile::ThemeTextFile(const std::string &path) : path_(path)
{
    // A named pipe or a device would block the open or never end; a theme is a plain file.
    // Looked at before opening, so that opening one has no effect either.
    struct stat info = {};
    if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        throw EFileError("Cannot open file " + path_ + ": not a regular file");
    // By the bytes of its name: a name that is not UTF-8 opens all the same.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFileError("Cannot open file " + path_ + ": " + std::strerror(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EFileError("Cannot open file " + path_ + ": not a regular file");
    }
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFileError("Cannot open file " + path_ + ": " + file_.errorString().toStdString());
    }
}

bool ThemeTextFile::FillBuffer()
{
    buffer_.resize(static_cast<size_t>(kChunkSize));
    const qint64 read = file_.read(buffer_.data(), kChunkSize);
    if (read < 0)
        throw EFileError("Cannot read file " + path_ + ": " + file_.errorString().toStdString());
    buffer_.resize(static_cast<size_t>(read));
    position_ = 0;
    return read > 0;
}

bool ThemeTextFile::ReadLine(std::string &line)
{
    line.clear();
    bool started = false;
    while (!ended_) {
        if (position_ == buffer_.size() && !FillBuffer()) {
            ended_ = true;
            break;
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (buffer_[position_] == kLineFeed) {
                ++position_;
                continue;
            }
        }
        const char *start = buffer_.data() + position_;
        const size_t available = buffer_.size() - position_;
        const char *stop =
            static_cast<const char *>(std::memchr(start, kCarriageReturn, available));
        const char *endOfText = static_cast<const char *>(
            std::memchr(start, kEndOfText, stop ? size_t(stop - start) : available));
        if (endOfText)
            stop = endOfText;
        const size_t length = stop ? size_t(stop - start) : available;
        line.append(start, length);
        started = started || length > 0;
        position_ += length;
        if (!stop)
            continue;
        ++position_;
        if (*stop == kEndOfText) {
            ended_ = true;
            break;
        }
        skipLineFeed_ = true;
        return true;
    }
    return started;
}

} // namespace vl
