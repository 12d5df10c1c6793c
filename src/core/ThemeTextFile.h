#pragma once

#include <QFile>

#include <string>

namespace vl {

// A theme file read line by line as 8-bit text. A line ends at CR, and an LF right after
// the CR belongs to the line end; any other LF is an ordinary character. Code 26 ends the
// text. A last line without a line end counts; an empty rest after the last line end does not.
class ThemeTextFile
{
public:
    // Fails with EFileError when the file cannot be opened.
    explicit ThemeTextFile(const std::string &path);

    // The next line into line; false after the last one. Fails with EFileError on a read error.
    bool ReadLine(std::string &line);
    // Whether the line last read ended without a line end (the file's end or code 26).
    bool AtEnd() const { return ended_; }
    // Byte offset of the character of code 26 that ended the text, or -1.
    long long EndOfTextOffset() const { return endOfText_; }

private:
    bool FillBuffer();

    std::string path_;
    QFile file_;
    std::string buffer_;
    size_t position_ = 0;
    long long consumed_ = 0; // bytes of the file before buffer_
    long long endOfText_ = -1;
    bool skipLineFeed_ = false;
    bool ended_ = false;
};

} // namespace vl
