#pragma once

#include "core/index/TextSlots.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

namespace vl {

class OutlineNode;

// The nodes of an outline by their trimmed text: for each distinct text, the first node
// bearing it, how many do and the deepest level among them. Entries stay where they are as
// nodes are added, so that one found can be followed while the outline grows.
// The nodes' texts are the keys: they must not change while the table is in use.
class NodeNameTable
{
public:
    struct Entry
    {
        OutlineNode *node = nullptr;
        int count = 0;
        int deepestLevel = -1;
    };

    explicit NodeNameTable(std::size_t expectedNames);

    // nullptr when no node bears name.
    const Entry *Find(std::string_view name) const;
    // Counts node under its trimmed text.
    void Add(OutlineNode *node);

private:
    std::string_view NameOfEntry(std::uint32_t entry) const;

    std::deque<Entry> entries_;
    TextSlots slots_;
};

} // namespace vl
