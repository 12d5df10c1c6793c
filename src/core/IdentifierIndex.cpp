#include "IdentifierIndex.h"

#include <algorithm>

namespace vl {

namespace {

constexpr std::string_view kIdentifierKey = "OBJID ";

} // namespace

IdentifierIndex::IdentifierIndex(const TextList &lines)
{
    const std::vector<std::string> &all = lines.Lines();
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string_view line = all[i];
        for (size_t at = line.find(kIdentifierKey); at != std::string_view::npos;
             at = line.find(kIdentifierKey, at + 1))
            occurrences_.push_back({line.substr(at + kIdentifierKey.size()), static_cast<int>(i)});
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
