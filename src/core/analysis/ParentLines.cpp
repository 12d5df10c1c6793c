#include "core/analysis/ParentLines.h"

#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"

#include <algorithm>

namespace vl {

namespace {

constexpr std::string_view kJoint = " has parent ";

// The joint starts with " has", so none runs across the end of the child name.
std::string_view BeforeHas(std::string_view childName)
{
    return childName.substr(0, childName.find(" has"));
}

// Where the first "t  " starts in childName + kJoint + parentName, found piece by piece so
// that a long line is never joined just to look: the joint " has parent " holds none itself,
// but one runs into it from a child name ending in "t ", and out of it into a parent name
// starting with a blank.
size_t FirstParentMark(std::string_view childName, std::string_view parentName)
{
    constexpr std::string_view kMark = "t  ";
    if (const size_t at = childName.find(kMark); at != std::string_view::npos)
        return at;
    if (childName.ends_with("t "))
        return childName.size() - 2;
    const size_t nameStart = childName.size() + kJoint.size();
    if (parentName.starts_with(' '))
        return nameStart - 2;
    const size_t at = parentName.find(kMark);
    return at == std::string_view::npos ? at : nameStart + at;
}

} // namespace

std::string ParentLine::Text() const
{
    std::string text;
    text.reserve(childName.size() + kJoint.size() + parentName.size());
    text.append(childName).append(kJoint).append(parentName);
    return text;
}

// The joint ends in "t ", so the text ends in "t  0" for the parent name " 0" as well.
bool ParentLine::TopLevel() const
{
    return parentName == " 0" || parentName.ends_with("t  0");
}

// The joint starts with " h": the child name's own " h" comes first, or the whole name.
std::string_view ParentLine::TopLevelName() const
{
    return TrimmedView(childName.substr(0, childName.find(" h")));
}

std::string ParentLine::ChildNodeText() const
{
    const auto [name, blank] = ChildNodeParts();
    return std::string(name).append(blank);
}

// Before " has" the blank stands in the line already.
std::pair<std::string_view, std::string_view> ParentLine::ChildNodeParts() const
{
    const std::string_view name = BeforeHas(childName);
    if (name.size() < childName.size())
        return {childName.substr(0, name.size() + 1), {}};
    return {name, " "};
}

// The blank ChildNodeText adds is trimmed away.
std::string_view ParentLine::TrimmedChildNodeText() const
{
    return TrimmedView(BeforeHas(childName));
}

// The trimmed text of the node this line makes, at the top level or as a child.
std::string_view ParentLine::NodeName() const
{
    return TopLevel() ? TopLevelName() : TrimmedChildNodeText();
}

void ParentLineList::UseMemoryAccount(MemoryAccount *account)
{
    Clear();
    joinedIds_.UseMemoryAccount(account);
    lines_ = BudgetedVector<ParentLine>(Budgeted<ParentLine>(account));
}

const ParentLine &ParentLineList::At(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    return lines_[static_cast<size_t>(index)];
}

std::string_view ParentLineList::ParentIdOf(int index) const
{
    const ParentLine &line = At(index);
    if (line.parentIdAt < 0)
        return joinedIds_.At(-1 - line.parentIdAt);
    return line.parentName.substr(static_cast<size_t>(line.parentIdAt));
}

void ParentLineList::Add(std::string_view childName, std::string_view parentName, int themeLine)
{
    // The identifier is found in the joined text: a "t  " may run across the joint.
    const size_t mark = FirstParentMark(childName, parentName);
    const size_t start = mark == std::string_view::npos ? 2 : mark + 3;
    const size_t nameStart = childName.size() + kJoint.size();
    ParentLine line{childName, parentName, themeLine, 0};
    if (start >= nameStart) {
        line.parentIdAt = static_cast<int>(start - nameStart);
    } else {
        line.parentIdAt = -1 - joinedIds_.Count();
        const size_t inChild = std::min(start, childName.size());
        joinedIds_.AddJoined(
            {childName.substr(inChild), kJoint.substr(start - inChild), parentName});
    }
    lines_.push_back(line);
}

void ParentLineList::Clear()
{
    lines_.clear();
    lines_.shrink_to_fit();
    joinedIds_.Clear();
}

std::vector<std::string> ParentLineList::Texts() const
{
    std::vector<std::string> texts;
    texts.reserve(lines_.size());
    for (const ParentLine &line : lines_)
        texts.push_back(line.Text());
    return texts;
}

} // namespace vl
