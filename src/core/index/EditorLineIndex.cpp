/*
 * Tells on which editor line a byte of a block stands. LineOf turns a view into an offset for
 * LineAt, which starts from a known place before it, a counted step or the last answer, and counts
 * the line ends in between. Both memories change in const methods.
 */
#include "core/index/EditorLineIndex.h"

#include <algorithm>
#include <functional>

namespace vl {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

} // namespace

int EditorLineIndex::LineEndsIn(std::size_t from, std::size_t to) const
{
    if (from >= to)
        return 0;
    const char *bytes = block_.data();
    int ends = 0;
    // The last byte has nothing after it: a CR there ends its line alone.
    const std::size_t paired = std::min(to, block_.size() - 1);
    // The byte at to may be read though it is not counted: a CR just before it ends a line only if
    // no LF stands there.
    for (std::size_t i = from; i < paired; ++i) {
        ends +=
            (bytes[i] == kLineFeed) | ((bytes[i] == kCarriageReturn) & (bytes[i + 1] != kLineFeed));
    }
    if (paired < to && (bytes[paired] == kLineFeed || bytes[paired] == kCarriageReturn))
        ++ends;
    return ends;
}

void EditorLineIndex::CountUpTo(std::size_t step) const
{
    if (stepLines_.empty())
        stepLines_.push_back(1);
    for (std::size_t k = stepLines_.size(); k <= step; ++k)
        stepLines_.push_back(stepLines_.back() + LineEndsIn((k - 1) * kStep, k * kStep));
}

int EditorLineIndex::LineAt(std::size_t offset) const
{
    offset = std::min(offset, block_.size());
    if (offset == 0)
        return 1;
    const std::size_t step = offset / kStep;
    CountUpTo(step);
    std::size_t from = step * kStep;
    int line = stepLines_[step];
    // The last answer helps only when it lies in the same step and not past offset; otherwise
    // counting starts at the step's first byte.
    if (lastOffset_ > from && lastOffset_ <= offset) {
        from = lastOffset_;
        line = lastLine_;
    }
    line += LineEndsIn(from, offset);
    lastOffset_ = offset;
    lastLine_ = line;
    return line;
}

int EditorLineIndex::LineOf(std::string_view text) const
{
    const std::less_equal<const char *> atOrBefore;
    const char *start = block_.data();
    if (!atOrBefore(start, text.data()) || !atOrBefore(text.data(), start + block_.size()))
        return 0;
    return LineAt(static_cast<std::size_t>(text.data() - start));
}

} // namespace vl
