#pragma once

#include "TextList.h"

#include <functional>
#include <string>
#include <vector>

namespace vl {

// For every position of a list, the position of the next line, from there on, that passes
// a test; the list's length when no line does. Built once per command.
class NextLineIndex
{
public:
    NextLineIndex(const TextList &lines, const std::function<bool(const std::string &)> &test);

    // The first position at or after from whose line passes the test, or the list's length.
    int From(int from) const { return next_[static_cast<size_t>(from)]; }

private:
    std::vector<int> next_; // one entry per line and one past the end
};

} // namespace vl
