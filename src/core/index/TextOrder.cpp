#include "core/index/TextOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace vl {

namespace {

// Texts longer than this on average are sorted where they stand: a name of megabytes is
// never copied for a sort.
constexpr std::size_t kMostCopiedPerText = 256;

// The bytes of text from from on, the first eight of them, as a number that orders as they
// do; zeros past its end.
std::uint64_t KeyAt(std::string_view text, std::size_t from)
{
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t at = from + k;
        key = key << 8 | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
    }
    return key;
}

// How many bytes every text begins with alike.
std::size_t CommonStart(const std::vector<std::string_view> &texts)
{
    if (texts.empty())
        return 0;
    const std::string_view first = texts.front();
    std::size_t common = first.size();
    for (std::string_view text : texts) {
        common = std::min(common, text.size());
        common = static_cast<std::size_t>(
            std::mismatch(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(common),
                          first.begin())
                .first -
            text.begin());
    }
    return common;
}

// Sorting compares the texts again and again. Each bears the eight bytes after what all
// begin with, which tell most pairs apart without reading the texts; the others are read as
// copies side by side in one buffer, a few cache lines rather than lines spread over all
// memory.
void SortThroughCopies(const std::vector<std::string_view> &texts, std::size_t bytes,
                       BudgetedVector<std::uint32_t> &order, MemoryAccount *account)
{
    struct Copied
    {
        std::uint64_t key;
        std::size_t at;
        std::uint32_t size;
        std::uint32_t item;
    };
    const Reservation charge(account, bytes + texts.size() * sizeof(Copied));
    const std::size_t common = CommonStart(texts);
    std::string copies;
    copies.reserve(bytes);
    std::vector<Copied> sorted;
    sorted.reserve(texts.size());
    for (std::uint32_t item = 0; item < texts.size(); ++item) {
        const std::string_view text = texts[item];
        sorted.push_back(
            {KeyAt(text, common), copies.size(), static_cast<std::uint32_t>(text.size()), item});
        copies += text;
    }
    const auto textOf = [&copies](const Copied &copied) {
        return std::string_view(copies.data() + copied.at, copied.size);
    };
    std::sort(sorted.begin(), sorted.end(), [&textOf](const Copied &a, const Copied &b) {
        return a.key != b.key ? a.key < b.key : textOf(a) < textOf(b);
    });
    for (std::size_t k = 0; k < sorted.size(); ++k)
        order[k] = sorted[k].item;
}

} // namespace

BudgetedVector<std::uint32_t> AscendingOrder(const std::vector<std::string_view> &texts,
                                             MemoryAccount *account, std::size_t mostCopied)
{
    BudgetedVector<std::uint32_t> order(texts.size(), 0, Budgeted<std::uint32_t>(account));
    std::size_t bytes = 0, longest = 0;
    for (std::string_view text : texts) {
        bytes += text.size();
        longest = std::max(longest, text.size());
    }
    if (bytes <= std::min(mostCopied, kMostCopiedPerText * texts.size()) && longest <= UINT32_MAX) {
        SortThroughCopies(texts, bytes, order, account);
    } else {
        std::iota(order.begin(), order.end(), std::uint32_t{0});
        std::sort(order.begin(), order.end(),
                  [&texts](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
    }
    return order;
}

} // namespace vl
