#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vl {

// Where a byte of a theme file stands as a text editor shows it: the line, counted from 1, on
// which CR LF, CR and LF each end a line. It keeps the line at every kStep-th byte, counted the
// first time a question reaches that far, and where the last answer stood, so that asking in
// the order of the file costs one pass over it and an answer elsewhere at most kStep bytes.
// The block must outlive the index. Not to be asked from two threads at once.
class EditorLineIndex
{
public:
    explicit EditorLineIndex(std::string_view block) : block_(block) {}

    // The editor line of the byte at offset; the block's size (or more) gives the line after
    // the block's last byte.
    int LineAt(std::size_t offset) const;
    // The editor line on which text, a view into the block, starts; 0 for a text elsewhere.
    int LineOf(std::string_view text) const;

private:
    static constexpr std::size_t kStep = 512;

    // The line ends that end in [from, to): a CR before an LF ends its line with the LF.
    int LineEndsIn(std::size_t from, std::size_t to) const;
    void CountUpTo(std::size_t step) const;

    std::string_view block_;
    mutable std::vector<int> stepLines_; // the line of byte k * kStep, for the steps counted
    mutable std::size_t lastOffset_ = 0;
    mutable int lastLine_ = 1;
};

} // namespace vl
