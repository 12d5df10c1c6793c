#include "core/IdentifierIndex.h"

#include <algorithm>

namespace vl {

// The texts after the occurrences are copied together into one buffer: looking a name up
// then touches a few kilobytes of it rather than lines spread over the whole list.
IdentifierIndex::IdentifierIndex(const TextList &lines, const LineMarks &marks, unsigned keyMask)
{
    struct Found
    {
        size_t line, at;
    };
    std::vector<Found> found;
    size_t size = 0;
    const std::vector<std::string_view> &all = lines.Views();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!marks.Holds(static_cast<int>(i), keyMask))
            continue;
        const std::string_view line = all[i];
        for (size_t at = line.find(kKey); at != std::string_view::npos;
             at = line.find(kKey, at + 1)) {
            found.push_back({i, at + kKey.size()});
            size += line.size() - found.back().at;
        }
    }
    rests_.reserve(size);
    occurrences_.reserve(found.size());
    for (const Found &occurrence : found) {
        const std::string_view rest = all[occurrence.line].substr(occurrence.at);
        occurrences_.push_back({std::string_view(rests_.data() + rests_.size(), rest.size()),
                                static_cast<int>(occurrence.line)});
        rests_ += rest;
    }
    std::sort(occurrences_.begin(), occurrences_.end(),
              [](const Occurrence &a, const Occurrence &b) { return a.rest < b.rest; });
}

int IdentifierIndex::FirstLineWith(const std::string &name)
{
    const auto first = std::lower_bound(
        occurrences_.begin(), occurrences_.end(), name,
        [](const Occurrence &occurrence, std::string_view key) { return occurrence.rest < key; });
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
int IdentifierIndex::FirstLineFrom(std::vector<Occurrence>::const_iterator at,
                                   std::string_view name) const
{
    int first = -1;
    for (; at != occurrences_.end() && at->rest.starts_with(name); ++at) {
        if (first < 0 || at->line < first)
            first = at->line;
    }
    return first;
}

} // namespace vl
