/*
 * Keeps one entry per distinct trimmed text in a deque, while the hash slots hold only entry
 * numbers and read each name back from the entry's first node. Add looks the name up, appends an
 * entry when there is none, and updates the count and deepest level either way.
 */
#include "core/index/NodeNameTable.h"

#include "core/outline/OutlineNode.h"
#include "core/text/TextFunctions.h"

#include <algorithm>

namespace vl {

NodeNameTable::NodeNameTable(std::size_t expectedNames) : slots_(expectedNames) {}

std::string_view NodeNameTable::NameOfEntry(std::uint32_t entry) const
{
    return TrimmedView(entries_[entry].node->Text());
}

const NodeNameTable::Entry *NodeNameTable::Find(std::string_view name) const
{
    const std::uint32_t entry =
        slots_.Find(name, [this](std::uint32_t item) { return NameOfEntry(item); });
    return entry == TextSlots::kNone ? nullptr : &entries_[entry];
}

void NodeNameTable::Add(OutlineNode *node)
{
    const std::string_view name = TrimmedView(node->Text());
    const auto nameOf = [this](std::uint32_t item) { return NameOfEntry(item); };
    std::uint32_t entry = slots_.Find(name, nameOf);
    if (entry == TextSlots::kNone) {
        entry = static_cast<std::uint32_t>(entries_.size());
        // Starts at count 0 because the update below also runs for a new entry and brings it to 1.
        entries_.push_back({node, 0, -1});
        slots_.Add(entry, name, nameOf);
    }
    ++entries_[entry].count;
    entries_[entry].deepestLevel = std::max(entries_[entry].deepestLevel, node->Level());
}

} // namespace vl
