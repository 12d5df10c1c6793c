#pragma once

#include "core/check/ThemeProblem.h"
#include "core/text/MemoryAccount.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct ProblemCounts
{
    int errors = 0;
    int warnings = 0;
    int notes = 0;

    void Add(Severity severity);
};

// What the report finds, as it is found. A theme whose pictures are elsewhere has one
// missing picture for every image line: those are kept as a line and a file name, and made
// into problems only when they are written, so that the report holds little more than the
// analysis. Charges an account (the analysis' memory budget) for what it holds.
class ThemeFindings
{
public:
    ThemeFindings() = default;
    ThemeFindings(const ThemeFindings &) = delete;
    ThemeFindings &operator=(const ThemeFindings &) = delete;
    ~ThemeFindings() { Charge(nullptr); }

    // Moves the charge to account (none when null). Fails, changing nothing, when it does
    // not fit there.
    void Charge(MemoryAccount *account);
    // Folder the missing pictures' paths start with.
    void SetPictureFolder(std::string folder) { pictureFolder_ = std::move(folder); }

    void Add(ThemeProblem problem);
    // A picture fileName names that is not found, on line.
    void AddMissingPicture(int line, std::string_view fileName);
    // Orders them by line, then severity, the order found kept among equals.
    void SortByLine();

    bool Empty() const { return problems_.empty() && missing_.empty(); }
    ProblemCounts Counts() const;
    // Each problem in order.
    void ForEach(const std::function<void(const ThemeProblem &)> &each) const;
    // All of them as problems, in order; leaves this empty.
    ThemeProblems TakeProblems();

private:
    // 16 bytes: the file name is kept in names_.
    struct MissingPicture
    {
        int line;
        std::uint32_t nameSize;
        std::uint64_t nameAt;
    };
    ThemeProblem MissingProblem(const MissingPicture &picture) const;
    std::size_t HeldBytes() const;
    void ChargeHeld();

    ThemeProblems problems_;
    std::size_t problemTexts_ = 0; // what the problems' texts take beside the list
    std::vector<MissingPicture> missing_;
    std::string names_;
    std::string pictureFolder_;
    MemoryAccount *account_ = nullptr;
    std::size_t charged_ = 0;
};

} // namespace vl
