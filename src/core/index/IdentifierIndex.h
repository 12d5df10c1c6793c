#pragma once

#include "core/index/LineMarks.h"
#include "core/index/TextSlots.h"
#include "core/text/TextList.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vl {

// Finds the first line of a list that holds "OBJID " directly followed by a given name,
// anywhere in the line, without going through the list for every name. Built once per
// command; the list must not change while the index is in use.
class IdentifierIndex
{
public:
    // The text "OBJID " that every identifier search looks for.
    static constexpr std::string_view kKey = "OBJID ";

    // Reads only the lines that marks show to contain kKey (keyMask).
    // What it holds is charged to account, when there is one.
    IdentifierIndex(const TextList &lines, const LineMarks &marks, unsigned keyMask,
                    MemoryAccount *account = nullptr);

    // Position of the first line containing "OBJID " + name, or -1 when none does.
    int FirstLineWith(std::string_view name);
    // FirstLineWith of every name, in the order of names. The names are looked up in their
    // own sorted order, each from where the last was found, so that the index is read once
    // from front to back instead of at random for every name.
    BudgetedVector<int> FirstLinesWith(const std::vector<std::string_view> &names) const;

private:
    // What follows one occurrence of "OBJID " in a line, up to the line's end.
    struct Occurrence
    {
        Occurrence(std::string_view text, int at) : rest(text.data()), line(at)
        {
            // Compared on at most their first 4 GiB: far more than any name looked up.
            size = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX));
        }
        std::string_view Rest() const { return {rest, size}; }

        const char *rest;
        std::uint32_t size;
        int line;
    };

    using OccurrenceIterator = BudgetedVector<Occurrence>::const_iterator;
    // The first line among the occurrences from at on that go on with name.
    int FirstLineFrom(OccurrenceIterator at, std::string_view name) const;
    // Whether more than one occurrence from first, name's lower bound, goes on with name.
    bool GoesOnTwice(OccurrenceIterator first, std::string_view name) const;
    // FirstLineWith where name goes on once at most.
    int FirstLineOfOne(OccurrenceIterator first, std::string_view name) const;
    // The first occurrence, in the order, not below name.
    OccurrenceIterator LowerBound(std::string_view name) const;
    // The same among the occurrences from at on, at not above name's lower bound.
    OccurrenceIterator LowerBoundFrom(OccurrenceIterator at, std::string_view name) const;
    void SortByRest(std::size_t mostCopied);
    void IndexDistinctRests();

    // Where each distinct rest first stands in the order: a name that is a whole rest, as
    // almost every looked-up name is, is found in a probe or two instead of a binary search
    // that misses the cache at every step.
    MemoryAccount *account_;
    TextSlots firstOfRest_;

    BudgetedVector<Occurrence> occurrences_; // ordered by rest
    std::unordered_map<std::string, int> answers_;
};

} // namespace vl
