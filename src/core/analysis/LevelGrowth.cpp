#include "core/analysis/LevelGrowth.h"

#include <algorithm>
#include <unordered_map>

namespace vl {

namespace {

// The fewest appends of one run under nodes nodes of its parent's name.
std::int64_t AppendsOfRun(std::int64_t nodes, bool childBearsParentName)
{
    if (childBearsParentName || nodes <= 1)
        return nodes;
    return (nodes + 1) / 2;
}

} // namespace

std::int64_t MinimumAppends(const std::vector<LevelLine> &lines,
                            const std::function<std::int64_t(std::string_view)> &nodesNamed,
                            std::int64_t stopAt)
{
    // The nodes of each name touched so far, as the pass leaves them at least.
    std::unordered_map<std::string_view, std::int64_t> counts;
    const auto countOf = [&](std::string_view name) -> std::int64_t & {
        auto found = counts.find(name);
        if (found == counts.end())
            found = counts.emplace(name, nodesNamed(name)).first;
        return found->second;
    };
    std::int64_t appends = 0;
    for (const LevelLine &line : lines) {
        const bool selfNamed = line.child == line.parent;
        for (int run = 0; run < line.runs && appends < stopAt;) {
            const std::int64_t each = AppendsOfRun(countOf(line.parent), selfNamed);
            if (each == 0)
                break;
            // Runs under a name the child does not bear leave its count as it is, so they
            // are all alike; the others double it and are counted one by one.
            const std::int64_t alike =
                selfNamed
                    ? 1
                    : std::min<std::int64_t>(line.runs - run, (stopAt - appends - 1) / each + 1);
            appends += each * alike;
            countOf(line.child) += each * alike;
            run += static_cast<int>(alike);
        }
        if (appends >= stopAt)
            break;
    }
    return appends;
}

} // namespace vl
