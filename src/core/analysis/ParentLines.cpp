#include "core/analysis/ParentLines.h"

#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"

namespace vl {

namespace {

constexpr std::string_view kJoint = " has parent ";

// The joint starts with " has", so none runs across the end of the child name.
std::string_view BeforeHas(std::string_view childName)
{
    return childName.substr(0, childName.find(" has"));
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
    std::string text(BeforeHas(childName));
    text += ' ';
    return text;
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
    text_.assign(childName).append(kJoint).append(parentName);
    const size_t mark = text_.find("t  ");
    const size_t start = mark == std::string::npos ? 2 : mark + 3;
    const size_t nameStart = childName.size() + kJoint.size();
    ParentLine line{childName, parentName, themeLine, 0};
    if (start >= nameStart) {
        line.parentIdAt = static_cast<int>(start - nameStart);
    } else {
        line.parentIdAt = -1 - joinedIds_.Count();
        joinedIds_.Add(std::string_view(text_).substr(start));
    }
    lines_.push_back(line);
}

void ParentLineList::Clear()
{
    lines_.clear();
    lines_.shrink_to_fit();
    joinedIds_.Clear();
    text_.clear();
    text_.shrink_to_fit();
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
