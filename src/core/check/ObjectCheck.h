#pragma once

#include "core/analysis/ThemeWorkspace.h"
#include "core/check/ThemeFindings.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vl {

// Explains the outline an analysis made from its parent lines: objects left out (a parent
// that no object bears, parents in a cycle, a level the builder never reached), names
// defined more than once, and names whose comments and pictures are looked up on another
// object's lines. Works on the workspace after Analyse (and Add Properties), with the lengths
// of the node texts as built, in their sorted order, before the comments were appended.
class ObjectCheck
{
public:
    ObjectCheck(const ThemeWorkspace &workspace, std::vector<std::size_t> builtLengths);

    void CheckPlacement(ThemeFindings &problems) const;
    void CheckDuplicates(ThemeFindings &problems) const;
    void CheckNamePrefixes(ThemeFindings &problems);

private:
    // One parent line: the object it describes as the builder reads it.
    struct Object
    {
        std::string_view name; // its node text, trimmed (views into ParentLines)
        std::string_view parent;
        bool topLevel = false;
        int themeLine = 0; // position of its identifier line in ThemeLines
    };
    // The objects of a name, and those naming a parent, as chains in file order: the first
    // by name, then each one's next (-1 ends a chain). Keyed by views into objects_ (which
    // never grows after its construction) and into the object outline's texts.
    struct Chains
    {
        struct Head
        {
            int first = -1;
            int nodes = 0; // by name: the outline's nodes of that name, counted in the same table
        };
        std::unordered_map<std::string_view, Head> heads;
        std::vector<int> next;

        int FirstOf(std::string_view key) const;
        int NodesOf(std::string_view key) const;
        // Chains the objects by the part key names.
        static Chains By(const std::vector<Object> &objects, std::string_view Object::*key);
    };

    bool InOutline(std::string_view name) const;
    // The text of the node at pre-order position p as the tree builder made it.
    std::string_view BuiltText(int p) const;
    const Chains &ChildrenByParent() const;
    int EditorLine(const Object &object) const;
    std::vector<int> ObjectsOnLine(int themeLine) const;
    QString MissingParentMessage(const Object &object) const;
    // The objects left out under the given ones, each counted once over all calls.
    QStringList LeftOutUnder(const std::vector<std::string_view> &names,
                             std::unordered_map<std::string_view, bool> &counted) const;
    std::vector<std::vector<std::string_view>> ParentCycles() const;
    ThemeProblem CycleProblem(const std::vector<std::string_view> &cycle,
                              std::unordered_map<std::string_view, bool> &counted) const;
    ThemeProblem LeftOutProblem(const Object &object, bool parentKnown,
                                std::unordered_map<std::string_view, bool> &counted) const;
    // Whether the identifier line at themeLine is one of the object name's own.
    bool IsOwnLine(std::string_view name, int themeLine) const;
    ThemeProblem NamePrefixProblem(std::string_view name, int from, const QStringList &taken) const;
    std::vector<int> PicturesPerNode() const;

    const ThemeWorkspace &ws_;
    std::vector<std::size_t> builtLengths_; // by pre-order position of ObjectOutline
    std::vector<Object> objects_;
    Chains byName_;
    // Made when an object is left out: in most themes none is.
    mutable std::optional<Chains> childrenByParent_;
    // The object of each identifier line of ThemeLines, or -1.
    std::vector<int> objectByThemeLine_;
};

} // namespace vl
