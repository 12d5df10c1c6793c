#pragma once

#include "core/text/MemoryAccount.h"
#include "core/text/TextList.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl {

// One parent line: an object's identifier line and the line after it, kept as the two texts
// the line is made of rather than joined. The texts are views into the theme's lines.
struct ParentLine
{
    std::string_view childName;  // the identifier line from its 7th character
    std::string_view parentName; // the line after it from its 9th character
    int themeLine = 0;           // position of the identifier line in ThemeLines
    // Where the parent identifier starts in parentName; below 0, the joined identifier
    // -1 - parentIdAt of the list.
    int parentIdAt = 0;

    // childName + " has parent " + parentName, the line as the lists show it.
    std::string Text() const;
    // Position in ThemeLines of the line the parent name comes from: the next one, whatever
    // it holds.
    int ParentThemeLine() const { return themeLine + 1; }
    // Whether it names a top-level object: its text ends in "t  0".
    bool TopLevel() const;
    // A top-level object's node text: the text before the first " h", trimmed.
    std::string TopLevelNodeText() const { return std::string(TopLevelName()); }
    std::string_view TopLevelName() const;
    // Any other object's node text: the text up to and including the blank before the
    // first " has".
    std::string ChildNodeText() const;
    // The same in two parts: a view of childName, and a blank where the line has none
    // after the name (else nothing), so that a long name is never joined just to be copied.
    std::pair<std::string_view, std::string_view> ChildNodeParts() const;
    // ChildNodeText trimmed, as the tree builder compares node texts: a view of childName.
    std::string_view TrimmedChildNodeText() const;
    // The name of its node as the builder compares it, trimmed: a view into childName.
    std::string_view NodeName() const;
};

// The parent lines of a theme in the order of its identifier lines. Reading a position
// outside the list fails with EListError.
class ParentLineList
{
public:
    // Charges account for the records and the joined identifiers from now on; the list is
    // emptied.
    void UseMemoryAccount(MemoryAccount *account);
    int Count() const { return static_cast<int>(lines_.size()); }
    const ParentLine &At(int index) const;
    // What the object is hung under: what follows the first "t  " of its text; without one,
    // the text from its third character. Mostly a part of the parent name; where it runs
    // into the child name, a text the list holds.
    std::string_view ParentIdOf(int index) const;
    // childName and parentName must stay as they are until Clear.
    void Add(std::string_view childName, std::string_view parentName, int themeLine);
    void Reserve(int count) { lines_.reserve(static_cast<size_t>(count)); }
    void Clear();
    // The lines as the lists show them.
    std::vector<std::string> Texts() const;

private:
    BudgetedVector<ParentLine> lines_;
    TextList joinedIds_;
};

} // namespace vl
