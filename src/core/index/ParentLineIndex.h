#pragma once

#include "core/index/TextSlots.h"

#include <span>
#include <string_view>
#include <vector>

namespace vl {

// The parent lines grouped by their parent identifier, each group in list order, found by
// hash: a level pass of the tree builder asks for the lines of every name on the level.
class ParentLineIndex
{
public:
    // parentIds: the parent identifier of each parent line, in list order.
    explicit ParentLineIndex(std::vector<std::string_view> parentIds);

    std::string_view ParentIdOf(int line) const { return parentIds_[static_cast<size_t>(line)]; }
    // The parent lines whose parent identifier is name, in list order.
    std::span<const int> LinesNaming(std::string_view name) const;

private:
    std::string_view IdOfGroup(std::uint32_t group) const;

    std::vector<std::string_view> parentIds_;
    std::vector<int> lines_;      // group after group
    std::vector<int> groupStart_; // group g is lines_[groupStart_[g], groupStart_[g + 1])
    TextSlots groups_;
};

} // namespace vl
