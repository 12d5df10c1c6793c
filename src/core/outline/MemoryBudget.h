#pragma once

#include "core/text/MemoryAccount.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// How much memory one analysis may take: its outlines, the theme's lines and their indexes, the
// tree builder's tables, the report's lists and the output buffers (everything large but the
// theme file itself). Growing past the limit fails with EOutlineLimit, whose text names the
// limit and how to raise it.
class MemoryBudget final : public MemoryAccount
{
public:
    // The default limit (see DefaultLimit).
    MemoryBudget();
    explicit MemoryBudget(std::size_t limit) : limit_(limit), default_(false) {}
    MemoryBudget(const MemoryBudget &) = delete;
    MemoryBudget &operator=(const MemoryBudget &) = delete;

    // An eighth of the physical memory: with the theme file and the window's view of the trees
    // on top, the process stays well below a quarter and leaves the machine to its other
    // programs; and a theme whose duplicated names multiply the outline fills it, and ends with
    // the error, in seconds rather than minutes.
    // Never more than an address-space or data-size limit of the process leaves (see
    // LeaveRoom), so that the analysis ends with this budget's error rather than with an
    // allocation that fails.
    static std::size_t DefaultLimit();

    std::size_t Limit() const { return limit_; }
    // Lowering it below what is used keeps what is there but lets nothing more in. A limit
    // set is kept as it is, above the process's limits too.
    void SetLimit(std::size_t limit)
    {
        limit_ = limit;
        default_ = false;
    }
    bool IsDefault() const { return default_; }
    // A default limit comes down to what the process's limits leave now, less a margin for
    // what is not charged: called once the theme file is held.
    void LeaveRoom();
    std::size_t Used() const { return used_; }

    // Fails with EOutlineLimit, taking nothing, when bytes more would pass the limit.
    void Take(std::size_t bytes) override;
    // Takes bytes whatever the limit: what an outline already holds when it changes budget.
    void TakeAnyway(std::size_t bytes) { used_ += bytes; }
    void Give(std::size_t bytes) override { used_ -= bytes < used_ ? bytes : used_; }

    // Fails with the error of this budget being used up: also what an allocation that fails
    // during an analysis ends with.
    [[noreturn]] void Exhausted() const;
    // The text of that error for a budget of limit bytes.
    static std::string ExhaustedText(std::size_t limit);

private:
    std::size_t limit_;
    std::size_t used_ = 0;
    bool default_ = true;
};

// Runs work; an allocation that fails in it ends with budget's error, as passing the budget
// would, instead of with whatever the failed allocation unwinds to.
template <class Work> decltype(auto) WithinBudget(const MemoryBudget &budget, Work &&work)
{
    try {
        return work();
    } catch (const std::bad_alloc &) {
        budget.Exhausted();
    }
}

// "512M", "4G", "1.5G", "65536" (bytes), "800K", "2T"; units are powers of 1024, a trailing
// "B" or "iB" is accepted, case does not matter. Nothing (std::nullopt) for anything else,
// zero included.
std::optional<std::size_t> ParseMemorySize(std::string_view text);

// "512 MB", "5.8 GB": a size as the error texts show it.
std::string MemorySizeText(std::size_t bytes);

} // namespace vl
