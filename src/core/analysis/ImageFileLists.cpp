#include "core/analysis/ImageFileLists.h"

#include "core/index/IdentifierIndex.h"
#include "core/index/LineMarks.h"
#include "core/index/NextLineIndex.h"
#include "core/index/ThemeLineIndex.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace vl {

namespace {

const std::string kRootText = "Theme";

// The node of a tree at a position that moves forward, reached by stepping from the last one
// instead of looking each up in the tree's position index. Nodes put first under the node
// stand right after it, so stepping over them keeps the walk where a lookup would land.
class PositionWalk
{
public:
    explicit PositionWalk(const OutlineTree &tree) : tree_(tree), node_(tree.FirstNode()) {}

    // Fails with ETreeError "Invalid index" past the last node, as a lookup would.
    OutlineNode *Node() const
    {
        if (!node_)
            throw ETreeError("Invalid index");
        return node_;
    }

    void Advance(int steps)
    {
        for (; steps > 0 && node_; --steps)
            node_ = tree_.NextNode(node_);
    }

private:
    const OutlineTree &tree_;
    OutlineNode *node_;
};

// The image lines of the objects found for a list of names, with the editor lines they stand
// on, all looked up before any entry is hung: the names in the identifier index's order, the
// objects' lines in the file's order (in which the editor lines are counted in one pass).
// Hanging them then needs neither the line index nor reading it at random.
class ImageLines
{
public:
    ImageLines(const ThemeWorkspace &workspace, const std::vector<std::string_view> &names)
        : objects_(Budgeted<Object>(&workspace.Memory)),
          entries_(Budgeted<Entry>(&workspace.Memory))
    {
        ThemeLineIndex &lines = workspace.LineIndex();
        const BudgetedVector<int> objectLines = lines.Identifiers().FirstLinesWith(names);
        const LineMarks &marks = lines.Marks();
        const NextLineIndex ends(marks, marks.Mask("!OBJECT"));
        const NextLineIndex images(marks, marks.Mask("IMAGEFILE"));
        objects_.assign(names.size(), Object{});
        for (const std::uint32_t k : InLineOrder(objectLines, workspace.Memory)) {
            const int objectLine = objectLines[k];
            if (objectLine < 0)
                break; // the names not found come last
            Object &object = objects_[k];
            object.found = true;
            object.first = entries_.size();
            const int end = ends.From(objectLine + 1);
            for (int i = images.From(objectLine + 1); i < end; i = images.From(i + 1))
                entries_.push_back({i, workspace.EditorLineOf(i)});
            object.count = static_cast<std::uint32_t>(entries_.size() - object.first);
            object.runsOff = end == workspace.ThemeLines.Count();
        }
    }

    // Image lines after the object line of names[k], up to the first "!OBJECT", each put
    // first under the target node of PropertyOutline. Returns how many were added; fails with
    // EListError when no "!OBJECT" line follows, after adding them.
    int Hang(ThemeWorkspace &workspace, std::size_t k, PositionWalk &target) const
    {
        const Object &object = objects_[k];
        if (!object.found)
            return 0;
        for (std::size_t e = object.first; e < object.first + object.count; ++e) {
            workspace.PropertyOutline.PrependChild(
                target.Node(), workspace.ThemeLines.At(entries_[e].line), entries_[e].editorLine);
            workspace.HungImageLines[static_cast<size_t>(entries_[e].line)] = true;
        }
        if (object.runsOff)
            throw EListError(workspace.ThemeLines.Count());
        return static_cast<int>(object.count);
    }

private:
    struct Object
    {
        std::size_t first = 0;
        std::uint32_t count = 0;
        bool found = false;
        bool runsOff = false;
    };
    struct Entry
    {
        int line;
        int editorLine;
    };

    // The positions of objectLines by their line, those of no line (-1) last.
    static BudgetedVector<std::uint32_t> InLineOrder(const BudgetedVector<int> &objectLines,
                                                     MemoryBudget &memory)
    {
        BudgetedVector<std::uint32_t> order(objectLines.size(), 0,
                                            Budgeted<std::uint32_t>(&memory));
        std::iota(order.begin(), order.end(), std::uint32_t{0});
        std::sort(order.begin(), order.end(), [&objectLines](std::uint32_t a, std::uint32_t b) {
            return static_cast<unsigned>(objectLines[a]) < static_cast<unsigned>(objectLines[b]);
        });
        return order;
    }

    BudgetedVector<Object> objects_;
    BudgetedVector<Entry> entries_;
};

} // namespace

std::string ObjectNameOfNode(std::string_view nodeText, const std::string &previousName)
{
    return std::string(ObjectNameViewOfNode(nodeText, previousName));
}

std::string_view ObjectNameViewOfNode(std::string_view nodeText, std::string_view previousName)
{
    const int bracket = Pos("(", nodeText);
    if (bracket > 0) // drops the blank before the first "(" (or whatever stands there)
        return TrimmedView(LeftTextView(nodeText, bracket - 2));
    if (nodeText != kRootText)
        return TrimmedView(nodeText);
    return previousName;
}

namespace {

// The names of the object outline's nodes but those named "Theme", in the outline's order.
std::vector<std::string_view> NamesOfObjects(const OutlineTree &objects, CommandHost &host)
{
    std::vector<std::string_view> names;
    // Views of the nodes' texts: the object outline does not change meanwhile.
    std::string_view name;
    for (int i = 0; i < objects.NodeCount(); ++i) {
        const std::string_view text = objects.NodeText(objects.NodeAt(i));
        name = ObjectNameViewOfNode(text, name);
        if (text != kRootText)
            names.push_back(name);
        host.ProcessEvents();
    }
    return names;
}

} // namespace

void PopulateImageEntries(ThemeWorkspace &workspace, CommandHost &host)
{
    host.ShowStatus(StatusPanel::Phase, "Adding Images...");
    const OutlineTree &objects = workspace.ObjectOutline;
    const ImageLines images(workspace, NamesOfObjects(objects, host));
    // The last look-up in the theme's lines: the index goes before the entries come.
    workspace.ReleaseLineIndex();
    // The image entries are theme lines as they stand: views of the file read, not copies.
    workspace.PropertyOutline.HoldTextBlocks(workspace.ThemeLines.Blocks());
    workspace.HungImageLines.assign(size_t(workspace.ThemeLines.Count()), false);
    int added = 0;
    std::string_view name;
    std::size_t named = 0;
    // Entries made so far all stand before node i, so it sits added positions lower.
    PositionWalk target(workspace.PropertyOutline);
    for (int i = 0; i < objects.NodeCount(); ++i, target.Advance(1)) {
        const std::string_view text = objects.NodeText(objects.NodeAt(i));
        name = ObjectNameViewOfNode(text, name);
        if (host.ShowsStatus())
            host.ShowStatus(StatusPanel::Progress, std::string("Adding for ").append(name));
        if (text == kRootText)
            continue;
        host.ProcessEvents();
        const int made = images.Hang(workspace, named++, target);
        added += made;
        target.Advance(made);
    }
    host.ShowStatus(StatusPanel::Phase, std::to_string(added) + " Images found!");
}

} // namespace vl
