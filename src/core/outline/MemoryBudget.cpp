/*
 * Holds an analysis to a number of bytes: charges are counted against a limit, and one that would
 * pass it throws EOutlineLimit. The default limit is the smaller of an eighth of the physical
 * memory and what the process's own limits leave. The same code turns sizes written as text into
 * bytes, and bytes into the short form that the error text shows.
 */
#include "core/outline/MemoryBudget.h"

#include "core/text/AnalysisErrors.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace vl {

namespace {

constexpr std::size_t kKilobyte = 1024;
constexpr std::size_t kMegabyte = kKilobyte * 1024;
constexpr std::size_t kGigabyte = kMegabyte * 1024;
// Where the physical memory cannot be told.
constexpr std::size_t kAssumedPhysicalMemory = 4 * kGigabyte;
// Left under a process limit for what the budget does not count: the program, its libraries,
// small allocations.
constexpr std::size_t kUncountedRoom = 64 * kMegabyte;
// The least a default budget comes down to, so that the analysis still starts.
constexpr std::size_t kLeastDefault = 16 * kMegabyte;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

std::size_t ReadPhysicalMemory()
{
#ifdef Q_OS_UNIX
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for what it cannot tell, which would become a huge number once cast to an
    // unsigned type.
    if (pages > 0 && pageSize > 0)
        return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
#endif
    return kAssumedPhysicalMemory;
}

std::size_t PhysicalMemory()
{
    static const std::size_t physical = ReadPhysicalMemory();
    return physical;
}

#ifdef Q_OS_UNIX
// The process's limit on resource, kNoLimit when there is none.
std::size_t ProcessLimit(int resource)
{
    rlimit limit = {};
    // rlim_cur is the soft limit, the one the system enforces; a call that fails counts as no
    // limit.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kNoLimit;
    return static_cast<std::size_t>(limit.rlim_cur);
}

// The address space and the data the process uses now, in bytes, from /proc/self/statm;
// nothing where it cannot be read.
std::optional<std::pair<std::size_t, std::size_t>> SizeAndData()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr)
        return std::nullopt;
    unsigned long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    // The fields are page counts in a fixed order, and data is the sixth, so the ones between are
    // read only to reach it.
    const int read = std::fscanf(statm, "%lu %lu %lu %lu %lu %lu", &size, &resident, &shared, &text,
                                 &library, &data);
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (read != 6 || pageSize <= 0)
        return std::nullopt;
    const auto page = static_cast<std::size_t>(pageSize);
    return std::make_pair(size * page, data * page);
}
#endif

// What the process's address-space and data limits leave, less the room for what is not
// counted; kNoLimit when neither is set.
std::size_t ProcessRoomLeft()
{
#ifdef Q_OS_UNIX
    const std::size_t addressLimit = ProcessLimit(RLIMIT_AS);
    const std::size_t dataLimit = ProcessLimit(RLIMIT_DATA);
    if (addressLimit == kNoLimit && dataLimit == kNoLimit)
        return kNoLimit;
    const auto used = SizeAndData();
    // Usage that cannot be read counts as zero, so only the fixed margin then comes off the
    // limits.
    const std::size_t size = used ? used->first : 0;
    const std::size_t data = used ? used->second : 0;
    const auto left = [](std::size_t limit, std::size_t inUse) {
        if (limit == kNoLimit)
            return kNoLimit;
        const std::size_t taken = inUse + kUncountedRoom;
        // A limit of 1024 MB with 300 MB in use leaves 660 MB after the 64 MB margin. Without the
        // test, a limit below what is taken would wrap round to a huge size.
        return limit > taken ? limit - taken : 0;
    };
    // The tighter limit decides: 660 MB and 200 MB left give 200 MB, while 5 MB left is raised to
    // 16 MB.
    return std::max(kLeastDefault, std::min(left(addressLimit, size), left(dataLimit, data)));
#else
    return kNoLimit;
#endif
}

// "12G": twice the budget in whole gigabytes, as an example of a larger one.
std::string LargerBudgetExample(std::size_t limit)
{
    // Adding kGigabyte - 1 rounds up: 1.25 GB doubles to 2.5 GB and is shown as 3G.
    const std::size_t gigabytes = (2 * limit + kGigabyte - 1) / kGigabyte;
    return std::to_string(gigabytes < 1 ? 1 : gigabytes) + "G";
}

// Gives 0 for an unknown unit, which the parser takes as failure. For "gib", g stands at place 2
// in the list, so 1024 is multiplied by itself twice more.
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
    return std::min(PhysicalMemory() / 8, ProcessRoomLeft());
}

void MemoryBudget::LeaveRoom()
{
    // Taking the smaller value means a later call can lower the limit but not raise it again.
    if (default_)
        limit_ = std::min(limit_, ProcessRoomLeft());
}

void MemoryBudget::Take(std::size_t bytes)
{
    // Subtracting from the limit avoids used_ + bytes, which could overflow. With a limit of 100
    // and 70 used, 30 more pass and 31 throw; once used_ is above the limit, even 0 bytes throw.
    if (bytes > limit_ || used_ > limit_ - bytes)
        Exhausted();
    used_ += bytes;
}

void MemoryBudget::Exhausted() const
{
    throw EOutlineLimit(ExhaustedText(limit_));
}

std::string MemoryBudget::ExhaustedText(std::size_t limit)
{
    return "The outline needs more than its memory budget of " + MemorySizeText(limit) +
           "; start vlanalyse with a larger --max-memory SIZE (for example --max-memory " +
           LargerBudgetExample(limit) + ") to analyse this theme";
}

std::optional<std::size_t> ParseMemorySize(std::string_view text)
{
    size_t digits = 0;
    while (digits < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[digits])) || text[digits] == '.'))
        ++digits;
    double number = 0;
    // from_chars ignores the locale, so the decimal sign is always a dot. It stops at the second
    // dot of "1.2.3", short of the counted digits, and the text is refused.
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + digits, number, std::chars_format::fixed);
    if (digits == 0 || error != std::errc() || end != text.data() + digits)
        return std::nullopt;
    const std::size_t factor = UnitFactor(text.substr(digits));
    if (factor == 0)
        return std::nullopt;
    const double bytes = std::floor(number * static_cast<double>(factor));
    // The largest size_t can round up when made a double, so reaching it is refused too; the cast
    // below would otherwise be undefined. "1.5K" gives 1536, while "0.3" floors to 0 and is
    // refused.
    if (bytes < 1 || bytes >= static_cast<double>(std::numeric_limits<std::size_t>::max()))
        return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

std::string MemorySizeText(std::size_t bytes)
{
    char text[64];
    // Only gigabytes keep a decimal; smaller units are cut to whole numbers, so 1.5 MB reads "1
    // MB".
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
