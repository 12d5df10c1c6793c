#include "core/outline/MemoryBudget.h"

#include "core/text/AnalysisErrors.h"

#include <QtGlobal>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vl {

namespace {

constexpr std::size_t kKilobyte = 1024;
constexpr std::size_t kMegabyte = kKilobyte * 1024;
constexpr std::size_t kGigabyte = kMegabyte * 1024;
// Where the physical memory cannot be told.
constexpr std::size_t kAssumedPhysicalMemory = 4 * kGigabyte;

std::size_t PhysicalMemory()
{
#ifdef Q_OS_UNIX
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
#endif
    return kAssumedPhysicalMemory;
}

// "12G": twice the budget in whole gigabytes, as an example of a larger one.
std::string LargerBudgetExample(std::size_t limit)
{
    const std::size_t gigabytes = (2 * limit + kGigabyte - 1) / kGigabyte;
    return std::to_string(gigabytes < 1 ? 1 : gigabytes) + "G";
}

std::size_t UnitFactor(std::string_view unit)
{
    std::string lower;
    for (char c : unit)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty() || lower == "b")
        return 1;
    const std::string_view units = "kmgt";
    const size_t power = units.find(lower[0]);
    const std::string_view rest = std::string_view(lower).substr(1);
    if (power == std::string_view::npos || !(rest.empty() || rest == "b" || rest == "ib"))
        return 0;
    std::size_t factor = kKilobyte;
    for (size_t i = 0; i < power; ++i)
        factor *= kKilobyte;
    return factor;
}

} // namespace

MemoryBudget::MemoryBudget() : limit_(DefaultLimit()) {}

std::size_t MemoryBudget::DefaultLimit()
{
    return PhysicalMemory() / 8;
}

void MemoryBudget::Take(std::size_t bytes)
{
    if (bytes > limit_ || used_ > limit_ - bytes)
        throw EOutlineLimit("The outline needs more than its memory budget of " +
                            MemorySizeText(limit_) +
                            "; start vlanalyse with a larger "
                            "--max-memory SIZE (for example --max-memory " +
                            LargerBudgetExample(limit_) + ") to analyse this theme");
    used_ += bytes;
}

std::optional<std::size_t> ParseMemorySize(std::string_view text)
{
    size_t digits = 0;
    while (digits < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[digits])) || text[digits] == '.'))
        ++digits;
    double number = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + digits, number, std::chars_format::fixed);
    if (digits == 0 || error != std::errc() || end != text.data() + digits)
        return std::nullopt;
    const std::size_t factor = UnitFactor(text.substr(digits));
    if (factor == 0)
        return std::nullopt;
    const double bytes = std::floor(number * static_cast<double>(factor));
    if (bytes < 1 || bytes >= static_cast<double>(std::numeric_limits<std::size_t>::max()))
        return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

std::string MemorySizeText(std::size_t bytes)
{
    char text[64];
    if (bytes >= kGigabyte)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / kGigabyte);
    else if (bytes >= kMegabyte)
        std::snprintf(text, sizeof text, "%zu MB", bytes / kMegabyte);
    else if (bytes >= kKilobyte)
        std::snprintf(text, sizeof text, "%zu KB", bytes / kKilobyte);
    else
        std::snprintf(text, sizeof text, "%zu bytes", bytes);
    return text;
}

} // namespace vl
