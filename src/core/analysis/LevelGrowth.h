#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vl {

// One parent line of a level pass: the name it hangs under (a name of the level, trimmed),
// the child's node text trimmed, and how many times the line runs in the pass.
struct LevelLine
{
    std::string_view parent;
    std::string_view child;
    int runs = 0;
};

// How many nodes a level pass is certain to append at least, counted without building
// anything; lines in the order the pass runs them, nodesNamed the number of nodes bearing a
// name when the pass starts. Counting stops once the count reaches stopAt.
// It never counts more than the pass appends: a run hangs its child under at least half of
// the nodes of its parent's name (each node it looks at and passes gets one child, and every
// node it cannot reach was pushed there by an append), under the one node where there is
// one, and under as many nodes as there are of that name when the child bears it too
// (every child it hangs it then reaches and hangs under in turn).
std::int64_t MinimumAppends(const std::vector<LevelLine> &lines,
                            const std::function<std::int64_t(std::string_view)> &nodesNamed,
                            std::int64_t stopAt);

} // namespace vl
