/*
 * Holds the report while it grows, keeps a memory account informed of its size, and gives the
 * problems out in order. Ordinary problems are stored whole; missing pictures are small records
 * whose names lie end to end in one string. SortByLine orders the two lists separately, and
 * ForEach merges them, building the full problem of a missing picture as it goes. ForEach and
 * TakeProblems therefore give line order only after SortByLine has run and nothing was added
 * since.
 */
#include "core/check/ThemeFindings.h"

#include "core/check/PictureCheck.h"

#include <algorithm>
#include <tuple>

namespace vl {

namespace {

// The heap a text takes; a literal shares its text and takes none.
std::size_t TextBytes(const QString &text)
{
    // Measured by capacity, with one more character for the terminator: a capacity of 10 gives 11
    // * 2 + 16 = 38 bytes.
    return text.capacity() > 0 ? std::size_t(text.capacity() + 1) * sizeof(QChar) + 16 : 0;
}

std::size_t ListBytes(const QStringList &list)
{
    std::size_t bytes =
        list.capacity() > 0 ? std::size_t(list.capacity()) * sizeof(QString) + 16 : 0;
    for (const QString &text : list)
        bytes += TextBytes(text);
    return bytes;
}

std::size_t TextsOf(const ThemeProblem &problem)
{
    return TextBytes(problem.code) + TextBytes(problem.message) + ListBytes(problem.objects) +
           ListBytes(problem.paths) + problem.related.capacity() * sizeof(int);
}

// Sorts small keys and moves each problem once: a report of a hundred thousand problems is
// not copied.
void SortProblems(ThemeProblems &problems)
{
    // The index comes last in the comparison, so problems equal in line and severity keep the
    // order they were found in, although std::sort is not stable.
    struct Key
    {
        int line;
        Severity severity;
        int index;
        bool operator<(const Key &other) const
        {
            return std::tie(line, severity, index) <
                   std::tie(other.line, other.severity, other.index);
        }
    };
    std::vector<Key> keys;
    keys.reserve(problems.size());
    for (size_t i = 0; i < problems.size(); ++i)
        keys.push_back({problems[i].line, problems[i].severity, static_cast<int>(i)});
    std::sort(keys.begin(), keys.end());
    // Put each problem in place along the cycles of the permutation.
    for (size_t i = 0; i < keys.size(); ++i) {
        // An index of -1 marks a place already filled by an earlier cycle.
        if (keys[i].index < 0)
            continue;
        // Example: indices 2, 0, 1 mean that place 0 wants problem 2. Problem 0 is held, 2 moves
        // to place 0, 1 moves to place 2, and the next index equals i, so the held one goes to
        // place 1.
        ThemeProblem held = std::move(problems[i]);
        size_t to = i;
        for (;;) {
            const size_t from = static_cast<size_t>(keys[to].index);
            keys[to].index = -1;
            if (from == i)
                break;
            problems[to] = std::move(problems[from]);
            to = from;
        }
        problems[to] = std::move(held);
    }
}

} // namespace

void ProblemCounts::Add(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        ++errors;
        break;
    case Severity::Warning:
        ++warnings;
        break;
    case Severity::Note:
        ++notes;
        break;
    }
}

void ThemeFindings::Charge(MemoryAccount *account)
{
    // The new account is charged before the old one is released. If Take fails, the old charge and
    // charged_ are still as they were.
    const std::size_t bytes = account ? HeldBytes() : 0;
    if (account)
        account->Take(bytes);
    if (account_)
        account_->Give(charged_);
    account_ = account;
    charged_ = bytes;
}

std::size_t ThemeFindings::HeldBytes() const
{
    return problems_.capacity() * sizeof(ThemeProblem) + problemTexts_ +
           missing_.capacity() * sizeof(MissingPicture) + names_.capacity();
}

void ThemeFindings::ChargeHeld()
{
    if (account_ == nullptr)
        return;
    const std::size_t bytes = HeldBytes();
    // Only the difference is booked: with 1000 charged and 1400 held, 400 more is taken. charged_
    // changes afterwards, so it stays right when Take fails.
    if (bytes > charged_)
        account_->Take(bytes - charged_);
    else
        account_->Give(charged_ - bytes);
    charged_ = bytes;
}

void ThemeFindings::Add(ThemeProblem problem)
{
    // Measured before the move, which would leave the texts empty.
    problemTexts_ += TextsOf(problem);
    problems_.push_back(std::move(problem));
    ChargeHeld();
}

void ThemeFindings::AddMissingPicture(int line, std::string_view fileName)
{
    // The name's offset is the length of names_ before the append, so this must come first. After
    // "a.bmp", the name "bc.bmp" is recorded with size 6 at offset 5.
    missing_.push_back({line, static_cast<std::uint32_t>(fileName.size()), names_.size()});
    names_ += fileName;
    ChargeHeld();
}

void ThemeFindings::SortByLine()
{
    SortProblems(problems_);
    // Found along the kept lines, whose editor lines never go down: mostly in order already.
    std::stable_sort(
        missing_.begin(), missing_.end(),
        [](const MissingPicture &a, const MissingPicture &b) { return a.line < b.line; });
}

ProblemCounts ThemeFindings::Counts() const
{
    ProblemCounts counts;
    // Missing pictures are errors, so they are counted without building their problems.
    counts.errors = static_cast<int>(missing_.size());
    for (const ThemeProblem &problem : problems_)
        counts.Add(problem.severity);
    return counts;
}

ThemeProblem ThemeFindings::MissingProblem(const MissingPicture &picture) const
{
    return MissingPictureProblem(pictureFolder_,
                                 std::string_view(names_).substr(picture.nameAt, picture.nameSize),
                                 picture.line);
}

void ThemeFindings::ForEach(const std::function<void(const ThemeProblem &)> &each) const
{
    // A missing picture (an error) is found after every other problem and is its line's only
    // picture problem: among the problems of its line it follows the errors and comes before
    // the rest.
    auto missing = missing_.begin();
    for (const ThemeProblem &problem : problems_) {
        for (; missing != missing_.end() &&
               (missing->line < problem.line ||
                (missing->line == problem.line && problem.severity != Severity::Error));
             ++missing)
            each(MissingProblem(*missing));
        each(problem);
    }
    // Pictures after the last ordinary problem, or the whole list when there are no such problems.
    for (; missing != missing_.end(); ++missing)
        each(MissingProblem(*missing));
}

ThemeProblems ThemeFindings::TakeProblems()
{
    ThemeProblems problems;
    // Without missing pictures the list is moved out as it stands. Otherwise the problems are
    // copied, since ForEach hands out const references, into a list reserved at its final size.
    if (missing_.empty()) {
        problems = std::move(problems_);
    } else {
        problems.reserve(problems_.size() + missing_.size());
        ForEach([&problems](const ThemeProblem &problem) { problems.push_back(problem); });
    }
    problems_ = {};
    problemTexts_ = 0;
    missing_ = {};
    names_ = {};
    // The lists have changed hands or been emptied, so the account is brought into line with the
    // capacities they have now.
    ChargeHeld();
    return problems;
}

} // namespace vl
