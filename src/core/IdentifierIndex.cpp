#include "core/IdentifierIndex.h"

#include <algorithm>

namespace vl {

// The texts after the occurrences are copied together into one buffer: sorting them and
// looking a name up then touch a few kilobytes of it rather than lines spread over the whole
// list. Only where that costs no more than the lines themselves, though: a line holding the
// key many times would be copied once per occurrence, so then the rests stay views of the
// lines.
IdentifierIndex::IdentifierIndex(const TextList &lines, const LineMarks &marks, unsigned keyMask)
{
    struct Found
    {
        size_t line, at;
    };
    std::vector<Found> found;
    size_t restBytes = 0, lineBytes = 0;
    const std::vector<std::string_view> &all = lines.Views();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!marks.Holds(static_cast<int>(i), keyMask))
            continue;
        const std::string_view line = all[i];
        lineBytes += line.size();
        for (size_t at = line.find(kKey); at != std::string_view::npos;
             at = line.find(kKey, at + 1)) {
            found.push_back({i, at + kKey.size()});
            restBytes += line.size() - found.back().at;
        }
    }
    const bool copied = restBytes <= lineBytes;
    if (copied)
        rests_.reserve(restBytes);
    occurrences_.reserve(found.size());
    for (const Found &occurrence : found) {
        std::string_view rest = all[occurrence.line].substr(occurrence.at);
        if (copied) {
            const size_t at = rests_.size();
            rests_ += rest;
            rest = std::string_view(rests_.data() + at, rest.size());
        }
        occurrences_.push_back({rest, static_cast<int>(occurrence.line)});
    }
    std::sort(occurrences_.begin(), occurrences_.end(),
              [](const Occurrence &a, const Occurrence &b) { return a.rest < b.rest; });
    IndexDistinctRests();
}

void IdentifierIndex::IndexDistinctRests()
{
    firstOfRest_.Reset(occurrences_.size());
    const auto restOf = [this](std::uint32_t item) { return occurrences_[item].rest; };
    for (size_t i = 0; i < occurrences_.size(); ++i) {
        // Equal rests stand together; the first of them is the one to find.
        if (i == 0 || occurrences_[i].rest != occurrences_[i - 1].rest)
            firstOfRest_.Add(static_cast<std::uint32_t>(i), occurrences_[i].rest, restOf);
    }
}

IdentifierIndex::OccurrenceIterator IdentifierIndex::LowerBound(std::string_view name) const
{
    const std::uint32_t first =
        firstOfRest_.Find(name, [this](std::uint32_t item) { return occurrences_[item].rest; });
    if (first != TextSlots::kNone)
        return occurrences_.begin() + first;
    return std::lower_bound(
        occurrences_.begin(), occurrences_.end(), name,
        [](const Occurrence &occurrence, std::string_view key) { return occurrence.rest < key; });
}

int IdentifierIndex::FirstLineWith(const std::string &name)
{
    const auto first = LowerBound(name);
    const auto second = first == occurrences_.end() ? first : first + 1;
    if (second == occurrences_.end() || !second->rest.starts_with(name))
        return first != occurrences_.end() && first->rest.starts_with(name) ? first->line : -1;
    // A name that goes on in several places is remembered, so that nodes sharing it do not
    // walk the same stretch again.
    auto known = answers_.find(name);
    if (known == answers_.end())
        known = answers_.emplace(name, FirstLineFrom(first, name)).first;
    return known->second;
}

// A line holds the key exactly when one of its occurrences goes on with name; those
// occurrences stand together in the order, from the first that is not below name.
int IdentifierIndex::FirstLineFrom(OccurrenceIterator at, std::string_view name) const
{
    int first = -1;
    for (; at != occurrences_.end() && at->rest.starts_with(name); ++at) {
        if (first < 0 || at->line < first)
            first = at->line;
    }
    return first;
}

} // namespace vl
