/*
 * Numbers the distinct parent identifiers as they first appear, then lays the line numbers out
 * group after group with a counting sort. A lookup hashes the name to its group and returns that
 * group's stretch of lines_, a view that lasts only as long as the index.
 */
#include "core/index/ParentLineIndex.h"

namespace vl {

ParentLineIndex::ParentLineIndex(std::vector<std::string_view> parentIds)
    : parentIds_(std::move(parentIds)), groups_(parentIds_.size())
{
    // Each line's group, numbered in order of first appearance; then the lines placed group
    // after group, in list order within each.
    std::vector<std::uint32_t> groupOfLine(parentIds_.size());
    std::vector<int> firstLine;
    // lines_ is still empty while the groups are being found, so a group's identifier is read
    // through its first line here; IdOfGroup takes over once lines_ is filled.
    const auto idOf = [&](std::uint32_t group) {
        return parentIds_[static_cast<size_t>(firstLine[group])];
    };
    for (size_t line = 0; line < parentIds_.size(); ++line) {
        std::uint32_t group = groups_.Find(parentIds_[line], idOf);
        if (group == TextSlots::kNone) {
            group = static_cast<std::uint32_t>(firstLine.size());
            firstLine.push_back(static_cast<int>(line));
            groups_.Add(group, parentIds_[line], idOf);
        }
        groupOfLine[line] = group;
    }
    // Counts go one place up so that the running sum turns them into starts: identifiers A, B, A
    // count as 0, 2, 1 and sum to 0, 2, 3, which gives lines_ 0, 2, 1.
    groupStart_.assign(firstLine.size() + 1, 0);
    for (std::uint32_t group : groupOfLine)
        ++groupStart_[group + 1];
    for (size_t group = 1; group < groupStart_.size(); ++group)
        groupStart_[group] += groupStart_[group - 1];
    std::vector<int> next(groupStart_.begin(), groupStart_.end() - 1);
    lines_.resize(parentIds_.size());
    for (size_t line = 0; line < parentIds_.size(); ++line)
        lines_[static_cast<size_t>(next[groupOfLine[line]]++)] = static_cast<int>(line);
}

std::string_view ParentLineIndex::IdOfGroup(std::uint32_t group) const
{
    // A group exists only because some line named it, so its first line is always there to read.
    return parentIds_[static_cast<size_t>(lines_[static_cast<size_t>(groupStart_[group])])];
}

std::span<const int> ParentLineIndex::LinesNaming(std::string_view name) const
{
    const std::uint32_t group =
        groups_.Find(name, [this](std::uint32_t item) { return IdOfGroup(item); });
    if (group == TextSlots::kNone)
        return {};
    const auto first = static_cast<size_t>(groupStart_[group]);
    const auto last = static_cast<size_t>(groupStart_[group + 1]);
    return std::span<const int>(lines_).subspan(first, last - first);
}

} // namespace vl
