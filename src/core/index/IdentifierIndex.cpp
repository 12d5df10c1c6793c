#include "core/index/IdentifierIndex.h"

#include "core/index/TextOrder.h"

#include <algorithm>

namespace vl {

IdentifierIndex::IdentifierIndex(const TextList &lines, const LineMarks &marks, unsigned keyMask,
                                 MemoryAccount *account)
    : account_(account), firstOfRest_(0, account), occurrences_(Budgeted<Occurrence>(account))
{
    std::size_t lineBytes = 0;
    const auto &all = lines.Views();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!marks.Holds(static_cast<int>(i), keyMask))
            continue;
        const std::string_view line = all[i];
        lineBytes += line.size();
        for (size_t at = line.find(kKey); at != std::string_view::npos;
             at = line.find(kKey, at + 1))
            occurrences_.emplace_back(line.substr(at + kKey.size()), static_cast<int>(i));
    }
    // A line holding the key many times is not copied once per occurrence.
    SortByRest(lineBytes);
    IndexDistinctRests();
}

void IdentifierIndex::SortByRest(std::size_t mostCopied)
{
    std::vector<std::string_view> rests;
    const Reservation charge(account_, occurrences_.size() * sizeof(std::string_view));
    rests.reserve(occurrences_.size());
    for (const Occurrence &occurrence : occurrences_)
        rests.push_back(occurrence.Rest());
    const BudgetedVector<std::uint32_t> order = AscendingOrder(rests, account_, mostCopied);
    BudgetedVector<Occurrence> sorted(occurrences_.get_allocator());
    sorted.reserve(occurrences_.size());
    for (const std::uint32_t item : order)
        sorted.push_back(occurrences_[item]);
    occurrences_.swap(sorted);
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

bool IdentifierIndex::GoesOnTwice(OccurrenceIterator first, std::string_view name) const
{
    const auto second = first == occurrences_.end() ? first : first + 1;
    return second != occurrences_.end() && second->Rest().starts_with(name);
}

int IdentifierIndex::FirstLineOfOne(OccurrenceIterator first, std::string_view name) const
{
    return first != occurrences_.end() && first->Rest().starts_with(name) ? first->line : -1;
}

int IdentifierIndex::FirstLineWith(std::string_view name)
{
    const auto first = LowerBound(name);
    if (!GoesOnTwice(first, name))
        return FirstLineOfOne(first, name);
    // A name that goes on in several places is remembered, so that nodes sharing it do not
    // walk the same stretch again.
    const std::string key(name);
    auto known = answers_.find(key);
    if (known == answers_.end())
        known = answers_.emplace(key, FirstLineFrom(first, name)).first;
    return known->second;
}

BudgetedVector<int>
IdentifierIndex::FirstLinesWith(const std::vector<std::string_view> &names) const
{
    BudgetedVector<int> lines(names.size(), -1, Budgeted<int>(account_));
    const BudgetedVector<std::uint32_t> order = AscendingOrder(names, account_);
    auto at = occurrences_.begin();
    // Equal names stand together in the order: each is looked up once.
    const std::string_view *last = nullptr;
    int lastLine = -1;
    for (const std::uint32_t item : order) {
        const std::string_view name = names[item];
        if (!last || name != *last) {
            at = LowerBoundFrom(at, name);
            lastLine = GoesOnTwice(at, name) ? FirstLineFrom(at, name) : FirstLineOfOne(at, name);
            last = &names[item];
        }
        lines[item] = lastLine;
    }
    return lines;
}

// Looked up in ascending order, a name's lower bound lies mostly a step or two on from the
// last one's: found by doubling steps from there, then by halving.
IdentifierIndex::OccurrenceIterator IdentifierIndex::LowerBoundFrom(OccurrenceIterator at,
                                                                    std::string_view name) const
{
    const auto end = occurrences_.end();
    if (at == end || !(at->Rest() < name))
        return at;
    // at stays below name; the stretch ends at end or at an occurrence not below it.
    std::ptrdiff_t step = 1;
    while (end - at > step && (at + step)->Rest() < name) {
        at += step;
        step *= 2;
    }
    const auto stop = end - at > step ? at + step : end;
    return std::lower_bound(
        at + 1, stop, name,
        [](const Occurrence &occurrence, std::string_view key) { return occurrence.Rest() < key; });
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
