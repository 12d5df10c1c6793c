#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// The line of the theme's text on which a place starts, counted as a text editor counts: CR LF,
// a lone CR and a lone LF each end a line. One pass over the blocks remembers the line every
// stride bytes; the rest is counted on demand.
class EditorLines
{
public:
    static constexpr std::size_t kStride = 256;

    explicit EditorLines(std::vector<std::shared_ptr<const std::string>> blocks,
                         std::size_t stride = kStride);

    // The line (from 1) on which text starts; 0 when text is no view into a block.
    int LineOf(std::string_view text) const;

private:
    struct Block
    {
        std::shared_ptr<const std::string> bytes;
        std::vector<std::int32_t> linesBefore; // line ends before each stride's first byte
    };

    std::vector<Block> blocks_;
    std::size_t stride_;
};

} // namespace vl
