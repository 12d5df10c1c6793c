/*
 * Finds the line on which a view into one of several text blocks starts. The constructor goes over
 * each block once and notes the line ends before every stride; LineOf picks the block by address,
 * takes the note at or before the view and counts the rest. Shared ownership keeps those addresses
 * valid.
 */
#include "core/index/EditorLines.h"

#include <functional>

namespace vl {

namespace {

// Whether the byte at i is the last of a line's end: an LF, or a CR that no LF follows.
bool EndsLine(const std::string &bytes, std::size_t i)
{
    return bytes[i] == '\n' ||
           (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
}

} // namespace

EditorLines::EditorLines(std::vector<std::shared_ptr<const std::string>> blocks, std::size_t stride)
    : stride_(stride == 0 ? kStride : stride)
{
    for (std::shared_ptr<const std::string> &bytes : blocks) {
        if (!bytes)
            continue;
        Block block{std::move(bytes), {}};
        const std::string &text = *block.bytes;
        block.linesBefore.reserve(text.size() / stride_ + 1);
        std::int32_t ends = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i % stride_ == 0)
                block.linesBefore.push_back(ends);
            if (EndsLine(text, i))
                ++ends;
        }
        blocks_.push_back(std::move(block));
    }
}

int EditorLines::LineOf(std::string_view text) const
{
    const std::less<const char *> before;
    for (const Block &block : blocks_) {
        const std::string &bytes = *block.bytes;
        const char *start = bytes.data();
        // A view that starts just past a block's last byte is not in that block.
        if (before(text.data(), start) || !before(text.data(), start + bytes.size()))
            continue;
        const std::size_t at = static_cast<std::size_t>(text.data() - start);
        // With a stride of 256, offset 600 takes checkpoint 2, the line ends before byte 512, then
        // looks at bytes 512 to 599.
        const std::size_t checkpoint = at / stride_;
        int line = block.linesBefore[checkpoint] + 1;
        for (std::size_t i = checkpoint * stride_; i < at; ++i) {
            if (EndsLine(bytes, i))
                ++line;
        }
        return line;
    }
    return 0;
}

} // namespace vl
