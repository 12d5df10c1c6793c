#pragma once

#include <string>
#include <vector>

namespace vl {

// An ordered list of 8-bit text lines: kept in the order added, duplicates allowed.
// Reading a position outside the list fails with EListError.
class TextList
{
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string &At(int index) const; // throws EListError
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }
    const std::vector<std::string> &Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

} // namespace vl
