#include "core/text/ThemeTextFile.h"

#include "core/text/AnalysisErrors.h"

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
constexpr qint64 kChunkSize = 1 << 20;

} // namespace

ThemeTextFile::ThemeTextFile(const std::string &path)
{
    // A named pipe or a device would block the open or never end; a theme is a plain file.
    // Looked at before opening, so that opening one has no effect either.
    struct stat info = {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        throw EFileError("Cannot open file " + path + ": not a regular file");
    // By the bytes of its name: a name that is not UTF-8 opens all the same.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFileError("Cannot open file " + path + ": " + std::strerror(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EFileError("Cannot open file " + path + ": not a regular file");
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFileError("Cannot open file " + path + ": " + file.errorString().toStdString());
    }
    ReadWhole(file, path);
}

void ThemeTextFile::ReadWhole(QFile &file, const std::string &path)
{
    auto bytes = std::make_shared<std::string>();
    // Reserved at the size the file has (and one byte to see its end), the block is never
    // copied while it fills, unless the file grows meanwhile; a small file fills no more.
    bytes->reserve(static_cast<size_t>(std::max<qint64>(file.size(), 0)) + 1);
    while (true) {
        const size_t used = bytes->size();
        if (bytes->capacity() == used)
            bytes->reserve(used + static_cast<size_t>(kChunkSize));
        const size_t room = bytes->capacity() - used;
        bytes->resize(used + room);
        const qint64 read = file.read(bytes->data() + used, static_cast<qint64>(room));
        if (read < 0)
            throw EFileError("Cannot read file " + path + ": " + file.errorString().toStdString());
        bytes->resize(used + static_cast<size_t>(read));
        if (read == 0)
            break;
    }
    block_ = std::move(bytes);
}

bool ThemeTextFile::ReadLine(std::string_view &line)
{
    const std::string &text = *block_;
    if (ended_ || position_ == text.size()) {
        ended_ = true;
        return false;
    }
    const char *start = text.data() + position_;
    const size_t available = text.size() - position_;
    const char *stop = static_cast<const char *>(std::memchr(start, kCarriageReturn, available));
    const char *endOfText = static_cast<const char *>(
        std::memchr(start, kEndOfText, stop ? size_t(stop - start) : available));
    if (endOfText)
        stop = endOfText;
    const size_t length = stop ? size_t(stop - start) : available;
    line = std::string_view(start, length);
    position_ += length;
    lineEnded_ = stop && *stop == kCarriageReturn;
    if (!stop)
        return true;
    ++position_;
    if (*stop == kEndOfText) {
        endOfText_ = static_cast<long long>(stop - text.data());
        ended_ = true;
        return length > 0;
    }
    if (position_ < text.size() && text[position_] == kLineFeed)
        ++position_;
    return true;
}

} // namespace vl
