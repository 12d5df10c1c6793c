#pragma once

#include <QFile>

#include <memory>
#include <string>
#include <string_view>

namespace vl {

// A theme file read as 8-bit text, whole, into one block, and split into lines that are views
// into it. A line ends at CR, and an LF right after the CR belongs to the line end; any other
// LF is an ordinary character. Code 26 ends the text. A last line without a line end counts;
// an empty rest after the last line end does not.
class ThemeTextFile
{
public:
    // Fails with EFileError when the file cannot be opened or read.
    explicit ThemeTextFile(const std::string &path);
    // The bytes of a theme file read already.
    explicit ThemeTextFile(std::shared_ptr<const std::string> block) : block_(std::move(block)) {}

    // The next line into line, a view into Block(); false after the last one.
    bool ReadLine(std::string_view &line);
    // The file's bytes; the views ReadLine gives stay valid as long as the block is held.
    const std::shared_ptr<const std::string> &Block() const { return block_; }
    // Whether the line last read ended without a line end (the file's end or code 26).
    bool AtEnd() const { return !lineEnded_; }
    // Byte offset of the character of code 26 that ended the text, or -1.
    long long EndOfTextOffset() const { return endOfText_; }

private:
    void ReadWhole(QFile &file, const std::string &path);

    std::shared_ptr<const std::string> block_;
    size_t position_ = 0;
    long long endOfText_ = -1;
    bool lineEnded_ = false;
    bool ended_ = false;
};

} // namespace vl
