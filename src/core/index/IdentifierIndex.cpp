#include "core/index/IdentifierIndex.h"

#include <algorithm>

namespace vl {

IdentifierIndex::IdentifierIndex(const TextList &lines, const LineMarks &marks, unsigned keyMask,
                                 MemoryAccount *account)
    : account_(account), firstOfRest_(0, account), occurrences_(Budgeted<Occurrence>(account))
{
    size_t restBytes = 0, lineBytes = 0;
    const auto &all = lines.Views();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!marks.Holds(static_cast<int>(i), keyMask))
            continue;
        const std::string_view line = all[i];
        lineBytes += line.size();
        for (size_t at = line.find(kKey); at != std::string_view::npos;
             at = line.find(kKey, at + 1)) {
            occurrences_.emplace_back(line.substr(at + kKey.size()), static_cast<int>(i));
            restBytes += line.size() - at - kKey.size();
        }
    }
    // A line holding the key many times would be copied once per occurrence, and a name of
    // megabytes whole, for a sort that has next to nothing to order.
    if (restBytes <= lineBytes && restBytes <= kMostCopiedPerRest * occurrences_.size())
        SortThroughCopies(restBytes);
    else
        std::sort(occurrences_.begin(), occurrences_.end(),
                  [](const Occurrence &a, const Occurrence &b) { return a.Rest() < b.Rest(); });
    IndexDistinctRests();
}

// Sorting compares the rests again and again: as copies side by side in one buffer they take
// a few cache lines rather than lines spread over the whole list. Once sorted, the index keeps
// views of the lines again and lets the copies go.
void IdentifierIndex::SortThroughCopies(size_t restBytes)
{
    struct Copied
    {
        Occurrence copy;
        const char *original;
    };
    const Reservation charge(account_, restBytes + occurrences_.size() * sizeof(Copied));
    std::string copies;
    copies.reserve(restBytes);
    std::vector<Copied> sorted;
    sorted.reserve(occurrences_.size());
    for (const Occurrence &occurrence : occurrences_) {
        const size_t at = copies.size();
        copies += occurrence.Rest();
        sorted.push_back(
            {Occurrence(std::string_view(copies.data() + at, occurrence.size), occurrence.line),
             occurrence.rest});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Copied &a, const Copied &b) { return a.copy.Rest() < b.copy.Rest(); });
    for (size_t i = 0; i < sorted.size(); ++i) {
        occurrences_[i] = sorted[i].copy;
        occurrences_[i].rest = sorted[i].original;
    }
}

void IdentifierIndex::IndexDistinctRests()
{
    firstOfRest_.Reset(occurrences_.size());
    const auto restOf = [this](std::uint32_t item) { return occurrences_[item].Rest(); };
    for (size_t i = 0; i < occurrences_.size(); ++i) {
        // Equal rests stand together; the first of them is the one to find.
        if (i == 0 || occurrences_[i].Rest() != occurrences_[i - 1].Rest())
            firstOfRest_.Add(static_cast<std::uint32_t>(i), occurrences_[i].Rest(), restOf);
    }
}

IdentifierIndex::OccurrenceIterator IdentifierIndex::LowerBound(std::string_view name) const
{
    const std::uint32_t first =
        firstOfRest_.Find(name, [this](std::uint32_t item) { return occurrences_[item].Rest(); });
    if (first != TextSlots::kNone)
        return occurrences_.begin() + first;
    return std::lower_bound(
        occurrences_.begin(), occurrences_.end(), name,
        [](const Occurrence &occurrence, std::string_view key) { return occurrence.Rest() < key; });
}

int IdentifierIndex::FirstLineWith(std::string_view name)
{
    const auto first = LowerBound(name);
    const auto second = first == occurrences_.end() ? first : first + 1;
    if (second == occurrences_.end() || !second->Rest().starts_with(name))
        return first != occurrences_.end() && first->Rest().starts_with(name) ? first->line : -1;
    // A name that goes on in several places is remembered, so that nodes sharing it do not
    // walk the same stretch again.
    const std::string key(name);
    auto known = answers_.find(key);
    if (known == answers_.end())
        known = answers_.emplace(key, FirstLineFrom(first, name)).first;
    return known->second;
}

// A line holds the key exactly when one of its occurrences goes on with name; those
// occurrences stand together in the order, from the first that is not below name.
int IdentifierIndex::FirstLineFrom(OccurrenceIterator at, std::string_view name) const
{
    int first = -1;
    for (; at != occurrences_.end() && at->Rest().starts_with(name); ++at) {
        if (first < 0 || at->line < first)
            first = at->line;
    }
    return first;
}

} // namespace vl
