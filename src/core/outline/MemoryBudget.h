#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// How much memory the outlines of one analysis may take together. Every tree charges what its
// nodes and the texts they own take; growing past the limit fails with EOutlineLimit, whose
// text names the limit and how to raise it.
class MemoryBudget
{
public:
    // An eighth of the physical memory (see DefaultLimit).
    MemoryBudget();
    explicit MemoryBudget(std::size_t limit) : limit_(limit) {}
    MemoryBudget(const MemoryBudget &) = delete;
    MemoryBudget &operator=(const MemoryBudget &) = delete;

    // An eighth of the physical memory. The outlines are about half of what an analysis holds
    // at its peak (the theme's lines, the tree builder's indexes and the window's view of the
    // trees come on top), so the whole stays near a quarter and leaves the machine to its
    // other programs; and a theme whose duplicated names multiply the outline fills it, and
    // ends with the error, in seconds rather than minutes.
    static std::size_t DefaultLimit();

    std::size_t Limit() const { return limit_; }
    // Lowering it below what is used keeps what is there but lets nothing more in.
    void SetLimit(std::size_t limit) { limit_ = limit; }
    std::size_t Used() const { return used_; }

    // Fails with EOutlineLimit, taking nothing, when bytes more would pass the limit.
    void Take(std::size_t bytes);
    // Takes bytes whatever the limit: what an outline already holds when it changes budget.
    void TakeAnyway(std::size_t bytes) { used_ += bytes; }
    void Give(std::size_t bytes) { used_ -= bytes < used_ ? bytes : used_; }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
};

// "512M", "4G", "1.5G", "65536" (bytes), "800K", "2T"; units are powers of 1024, a trailing
// "B" or "iB" is accepted, case does not matter. Nothing (std::nullopt) for anything else,
// zero included.
std::optional<std::size_t> ParseMemorySize(std::string_view text);

// "512 MB", "5.8 GB": a size as the error texts show it.
std::string MemorySizeText(std::size_t bytes);

} // namespace vl
