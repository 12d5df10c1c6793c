#include "core/analysis/ImageFileLists.h"

#include "core/index/IdentifierIndex.h"
#include "core/index/LineMarks.h"
#include "core/index/NextLineIndex.h"
#include "core/index/ThemeLineIndex.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"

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

class ImageCollection
{
public:
    ImageCollection(const ThemeWorkspace &workspace, const LineMarks &marks)
        : ws_(workspace), lines_(workspace.ThemeLines), ends_(marks, marks.Mask("!OBJECT")),
          images_(marks, marks.Mask("IMAGEFILE"))
    {
    }

    // Image lines after the object line, up to the first "!OBJECT", each put first under
    // the target node of PropertyOutline. Returns how many were added; fails with EListError
    // when no "!OBJECT" line follows, after adding them.
    int Collect(ThemeWorkspace &workspace, int objectLine, PositionWalk &target) const
    {
        const int end = ends_.From(objectLine + 1);
        int made = 0;
        for (int i = images_.From(objectLine + 1); i < end; i = images_.From(i + 1)) {
            workspace.PropertyOutline.PrependChild(target.Node(), lines_.At(i),
                                                   ws_.EditorLineOf(i));
            workspace.HungImageLines[size_t(i)] = true;
            ++made;
        }
        if (end == lines_.Count())
            throw EListError(end);
        return made;
    }

private:
    const ThemeWorkspace &ws_;
    const TextList &lines_;
    NextLineIndex ends_;
    NextLineIndex images_;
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

void PopulateImageEntries(ThemeWorkspace &workspace, CommandHost &host)
{
    host.ShowStatus(StatusPanel::Phase, "Adding Images...");
    ThemeLineIndex &lines = workspace.LineIndex();
    IdentifierIndex &identifiers = lines.Identifiers();
    const ImageCollection images(workspace, lines.Marks());
    // The image entries are theme lines as they stand: views of the file read, not copies.
    workspace.PropertyOutline.HoldTextBlocks(workspace.ThemeLines.Blocks());
    workspace.HungImageLines.assign(size_t(workspace.ThemeLines.Count()), false);
    int added = 0;
    // A view of an object node's text: the object outline does not change meanwhile.
    std::string_view name;
    // Entries made so far all stand before node i, so it sits added positions lower.
    PositionWalk target(workspace.PropertyOutline);
    for (int i = 0; i < workspace.ObjectOutline.NodeCount(); ++i, target.Advance(1)) {
        const std::string_view text =
            workspace.ObjectOutline.NodeText(workspace.ObjectOutline.NodeAt(i));
        name = ObjectNameViewOfNode(text, name);
        host.ShowStatus(StatusPanel::Progress, std::string("Adding for ").append(name));
        if (text == kRootText)
            continue;
        host.ProcessEvents();
        const int objectLine = identifiers.FirstLineWith(name);
        if (objectLine >= 0) {
            const int made = images.Collect(workspace, objectLine, target);
            added += made;
            target.Advance(made);
        }
    }
    host.ShowStatus(StatusPanel::Phase, std::to_string(added) + " Images found!");
}

} // namespace vl
