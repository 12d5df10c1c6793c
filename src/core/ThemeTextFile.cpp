/*
 * Splits a file into lines through a buffer that FillBuffer replaces whole once position_ has
 * reached its end. ReadLine appends piece by piece, so a line may span several chunks, and its
 * position and flags carry over from call to call.
 */
#include "core/ThemeTextFile.h"

#include "core/AnalysisErrors.h"

#include <QFileInfo>

#include <cstring>

namespace vl {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfText = 26;
constexpr qint64 kChunkSize = 64 * 1024;

} // namespace

ThemeTextFile::ThemeTextFile(const std::string &path)
    : path_(path), file_(QFile::decodeName(QByteArray::fromStdString(path)))
{
    // A named pipe or a device would block the open or never end; a theme is a plain file.
    const QFileInfo info(file_);
    // A missing path or a directory is left to open() below, which supplies the error text.
    if (info.exists() && !info.isFile() && !info.isDir())
        throw EFileError("Cannot open file " + path_ + ": not a regular file");
    if (!file_.open(QIODevice::ReadOnly))
        throw EFileError("Cannot open file " + path_ + ": " + file_.errorString().toStdString());
}

bool ThemeTextFile::FillBuffer()
{
    // Counts the old buffer before it is overwritten, so consumed_ plus an index into buffer_ is a
    // file offset: index 10 of the second full chunk is 65536 + 10 = 65546.
    consumed_ += static_cast<long long>(buffer_.size());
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
        // Checked only once a byte is at hand, as the LF of a CR LF pair may be the first byte of
        // the next chunk.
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
        // Searched only up to the CR, so that whichever of the two comes first ends the line.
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
            endOfText_ = consumed_ + static_cast<long long>(stop - buffer_.data());
            ended_ = true;
            break;
        }
        skipLineFeed_ = true;
        return true;
    }
    // Tells an unended last line from an empty rest: "a", CR, "b" gives two lines, "a", CR only
    // one.
    return started;
}

} // namespace vl
