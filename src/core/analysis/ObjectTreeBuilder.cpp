#include "core/analysis/ObjectTreeBuilder.h"

#include "core/analysis/LevelGrowth.h"
#include "core/index/NodeNameTable.h"
#include "core/index/ParentLineIndex.h"
#include "core/text/TextFunctions.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vl {

namespace {

bool StopRuleHolds(const ThemeWorkspace &workspace)
{
    const int objectNodes = workspace.ObjectOutline.NodeCount() - 2;
    const int parentLines = workspace.ParentLines.Count();
    return objectNodes >= parentLines - 1 || objectNodes <= 1;
}

// A name and how many times it stands in a list.
struct NameCount
{
    std::string_view name;
    int count;
};

// The distinct names of a list, ordered, each with its number of copies.
std::vector<NameCount> CountNames(const TextList::Views_t &list)
{
    std::vector<std::string_view> sorted(list.begin(), list.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<NameCount> names;
    for (std::string_view name : sorted) {
        if (!names.empty() && names.back().name == name)
            ++names.back().count;
        else
            names.push_back({name, 1});
    }
    return names;
}

std::vector<std::string_view> ParentIdentifiers(const ParentLineList &parentLines)
{
    std::vector<std::string_view> ids;
    ids.reserve(static_cast<size_t>(parentLines.Count()));
    for (int k = 0; k < parentLines.Count(); ++k)
        ids.push_back(parentLines.ParentIdOf(k));
    return ids;
}

// The node that stands last, in pre-order, within the nodes a walk may reach, with its
// ancestors by level, so that whether a node holds it is known at once. Stepping back moves
// to the node before it, as an append before it pushes it out of reach.
class LastWithinReach
{
public:
    explicit LastWithinReach(const OutlineTree &tree) : tree_(tree)
    {
        OutlineNode *last = nullptr;
        if (tree.TopLevelCount() > 0)
            last = DeepestLast(tree.TopLevelNode(tree.TopLevelCount() - 1));
        for (OutlineNode *at = last; at; at = at->Parent())
            chain_.push_back(at);
        std::reverse(chain_.begin(), chain_.end());
    }

    bool Is(const OutlineNode *node) const { return !chain_.empty() && chain_.back() == node; }
    // Whether the last node is node or lies under it.
    bool Within(const OutlineNode *node) const
    {
        const auto level = static_cast<size_t>(node->Level());
        return level < chain_.size() && chain_[level] == node;
    }

    void StepBack()
    {
        OutlineNode *last = chain_.back();
        chain_.pop_back();
        if (last->Row() == 0)
            return; // the parent, already at the end of the chain
        OutlineNode *before = tree_.ChildOf(last->Parent(), last->Row() - 1);
        for (OutlineNode *at = before;; at = at->Child(at->ChildCount() - 1)) {
            chain_.push_back(at);
            if (at->ChildCount() == 0)
                break;
        }
    }

private:
    static OutlineNode *DeepestLast(OutlineNode *node)
    {
        while (node->ChildCount() > 0)
            node = node->Child(node->ChildCount() - 1);
        return node;
    }

    const OutlineTree &tree_;
    std::vector<OutlineNode *> chain_; // the last node's ancestors from the top, then itself
};

// Builds the tree so that a level pass costs what its level holds, not what the whole theme
// holds: a level's nodes are the children of the level above, the parent lines that name a
// node are found through an index by parent identifier, and a node through an index by
// trimmed text. A parent line whose parent name stands on one node only hangs exactly one
// child there. Where a name stands on several nodes, or a child bears the very name it
// hangs under, the pass walks the live tree by position instead: that walk settles which
// nodes the appends push beyond the positions counted at its start.
// ParentLines and ObjectOutline must not change from outside while it runs.
class LevelBuilder
{
public:
    LevelBuilder(ThemeWorkspace &workspace, CommandHost &host);

    void AddTopLevelObjects();
    // One level pass; returns whether the passes end.
    bool AddLevel(int level);

private:
    // A parent line of a pass and the number of times it runs.
    struct LineRuns
    {
        int line;
        int runs;
    };

    const std::vector<OutlineNode *> &NodesOfLevel(int level);
    void GatherLevelNames(int level);
    void AddChildObjects();
    void EndIfBeyondBudget(const std::vector<LineRuns> &lines) const;
    bool AppendsOnePerLine(const std::vector<LineRuns> &lines) const;
    void HangChild(int line, std::string_view parentId);
    // A child's node text: its name from the parent line, and a blank or nothing after it.
    using ChildText = std::pair<std::string_view, std::string_view>;
    void HangUnderNamedNodes(std::string_view parentId, const ChildText &childText, int line);
    void Append(OutlineNode *parent, const ChildText &text, int line);
    void Register(OutlineNode *node);
    // The theme line of parent line k; 0 when the parent lines came from elsewhere.
    int LineOfParentLine(int k) const
    {
        const int at = ws_.ParentLines.At(k).themeLine;
        return at < ws_.ThemeLines.Count() ? ws_.EditorLineOf(at) : 0;
    }
    OutlineNode *NextOutsideSubtree(OutlineNode *node) const;

    ThemeWorkspace &ws_;
    CommandHost &host_;
    OutlineTree &tree_;
    ParentLineIndex parentLines_;
    NodeNameTable names_;
    // Each level's nodes in pre-order as last gathered; not fresh once the level has grown.
    std::vector<std::vector<OutlineNode *>> levels_;
    std::vector<bool> fresh_;
};

LevelBuilder::LevelBuilder(ThemeWorkspace &workspace, CommandHost &host)
    : ws_(workspace), host_(host), tree_(workspace.ObjectOutline),
      parentLines_(ParentIdentifiers(workspace.ParentLines)),
      names_(static_cast<size_t>(ws_.ParentLines.Count() + tree_.NodeCount()))
{
    for (OutlineNode *node = tree_.FirstNode(); node; node = tree_.NextNode(node))
        Register(node);
    levels_.emplace_back();
    for (int row = 0; row < tree_.TopLevelCount(); ++row)
        levels_[0].push_back(tree_.TopLevelNode(row));
    fresh_.push_back(true); // nothing is ever added at the top level
}

void LevelBuilder::AddTopLevelObjects()
{
    const int lines = ws_.ParentLines.Count();
    for (int k = 0; k < lines; ++k) {
        if (host_.ShowsStatus())
            host_.ShowStatus(StatusPanel::Progress, "Object : " + std::to_string(k));
        const ParentLine &line = ws_.ParentLines.At(k);
        if (line.TopLevel())
            Append(tree_.NodeAt(0), {line.TopLevelName(), {}}, LineOfParentLine(k));
    }
}

bool LevelBuilder::AddLevel(int level)
{
    host_.ShowStatus(StatusPanel::Phase, "Adding Level " + std::to_string(level) + " objects...");
    ws_.LevelNames.Clear();
    // The names are the nodes' texts, mostly views of the theme's bytes: held, not copied.
    for (const auto &block : ws_.ThemeLines.Blocks())
        ws_.LevelNames.HoldBlock(block);
    host_.ShowStatus(StatusPanel::Progress, "Getting List Of Parents...");
    GatherLevelNames(level);
    host_.ShowStatus(StatusPanel::Progress, "Adding Child Objects...");
    AddChildObjects();
    host_.ProcessEvents();
    // Without a node on this level, no later pass can hang anything: a theme whose parent
    // lines can never all be hung would otherwise never end.
    const bool finished = StopRuleHolds(ws_) || ws_.LevelNames.Count() == 0;
    host_.SetCommandEnabled(ThemeCommand::SortObjectOutline, true);
    return finished;
}

// In pre-order, a level's nodes are the children, in order, of the level above. A level is
// rebuilt from the nearest level above it that has not grown since it was gathered.
const std::vector<OutlineNode *> &LevelBuilder::NodesOfLevel(int level)
{
    const size_t wanted = static_cast<size_t>(level);
    if (levels_.size() <= wanted) {
        levels_.resize(wanted + 1);
        fresh_.resize(wanted + 1, false);
    }
    size_t from = wanted;
    while (from > 0 && !fresh_[from])
        --from;
    for (size_t k = from + 1; k <= wanted; ++k) {
        levels_[k].clear();
        for (OutlineNode *parent : levels_[k - 1]) {
            for (int row = 0; row < parent->ChildCount(); ++row)
                levels_[k].push_back(parent->Child(row));
        }
        fresh_[k] = true;
    }
    return levels_[wanted];
}

void LevelBuilder::GatherLevelNames(int level)
{
    for (OutlineNode *node : NodesOfLevel(level)) {
        const std::string_view name = TrimmedView(node->Text());
        // A long name the outline holds as a copy of its own (a child's, which has a blank the
        // file has not) is viewed there rather than copied once more.
        if (auto copy = tree_.SharedTextOf(node))
            ws_.LevelNames.AddViewOf(std::move(copy), name);
        else
            ws_.LevelNames.AddKept(name);
        host_.ProcessEvents();
    }
}

// The parent lines that name a gathered name, in list order; a line runs once for every
// time its parent identifier stands in LevelNames.
void LevelBuilder::AddChildObjects()
{
    std::vector<LineRuns> lines;
    for (const NameCount &name : CountNames(ws_.LevelNames.Views())) {
        for (int line : parentLines_.LinesNaming(name.name))
            lines.push_back({line, name.count});
    }
    // A line has one parent identifier, so it stands here once.
    std::sort(lines.begin(), lines.end(),
              [](const LineRuns &a, const LineRuns &b) { return a.line < b.line; });
    EndIfBeyondBudget(lines);
    for (const LineRuns &line : lines) {
        const std::string_view parentId = parentLines_.ParentIdOf(line.line);
        for (int run = line.runs; run > 0; --run)
            HangChild(line.line, parentId);
    }
}

// A pass that is certain to need more nodes than the budget has room for ends with the
// budget's error before it appends any: it would end with it anyway, after walking the
// outline once per run while its duplicated names multiply up to the budget. Not where the
// node limit may come first, so never for a pass that fits.
void LevelBuilder::EndIfBeyondBudget(const std::vector<LineRuns> &lines) const
{
    const MemoryBudget &budget = tree_.Budget();
    const std::int64_t room = static_cast<std::int64_t>(
        budget.Limit() > budget.Used() ? budget.Limit() - budget.Used() : 0);
    // Every append takes at least kNodeBytes, so this one passes the budget at the latest.
    const std::int64_t failing = room / static_cast<std::int64_t>(OutlineTree::kNodeBytes) + 1;
    if (failing > static_cast<std::int64_t>(tree_.NodeLimit()) - tree_.NodeCount())
        return;
    if (static_cast<std::int64_t>(lines.size()) < failing && AppendsOnePerLine(lines))
        return;
    std::vector<LevelLine> pass;
    pass.reserve(lines.size());
    for (const LineRuns &line : lines) {
        pass.push_back({parentLines_.ParentIdOf(line.line),
                        ws_.ParentLines.At(line.line).TrimmedChildNodeText(), line.runs});
    }
    const auto nodesNamed = [this](std::string_view name) -> std::int64_t {
        const NodeNameTable::Entry *named = names_.Find(name);
        return named ? named->count : 0;
    };
    if (MinimumAppends(pass, nodesNamed, failing) >= failing)
        budget.Exhausted();
}

// Whether the pass appends one child per line at most: each line runs once, under a name
// one node bears, and hangs a child of a name no node bears yet (so no line of the pass adds
// to the nodes of a name it hangs under). Far cheaper to tell than the count itself.
bool LevelBuilder::AppendsOnePerLine(const std::vector<LineRuns> &lines) const
{
    for (const LineRuns &line : lines) {
        const std::string_view parent = parentLines_.ParentIdOf(line.line);
        const std::string_view child = ws_.ParentLines.At(line.line).TrimmedChildNodeText();
        const NodeNameTable::Entry *named = names_.Find(parent);
        if (line.runs != 1 || !named || named->count != 1 || child == parent || names_.Find(child))
            return false;
    }
    return true;
}

// parentId equals a LevelNames entry, so it is trimmed already.
void LevelBuilder::HangChild(int line, std::string_view parentId)
{
    const ChildText childText = ws_.ParentLines.At(line).ChildNodeParts();
    const NodeNameTable::Entry *named = names_.Find(parentId);
    if (!named)
        return;
    if (named->count == 1 && TrimmedView(childText.first) != parentId)
        Append(named->node, childText, LineOfParentLine(line));
    else
        HangUnderNamedNodes(parentId, childText, LineOfParentLine(line));
}

// Hangs childText under every node, within the nodes that exist when it starts, whose
// trimmed text is parentName. Each append pushes the last node out of reach. The walk
// follows the live outline, but steps over a subtree at once where none of its nodes can
// bear the name (all of them lie deeper than any node that does), so that duplicated names
// cost what their nodes hold, not what the whole outline holds.
void LevelBuilder::HangUnderNamedNodes(std::string_view parentName, const ChildText &childText,
                                       int line)
{
    // Only ever called for a name that some node bears; the entry follows the appends.
    const NodeNameTable::Entry &named = *names_.Find(parentName);
    // The walk ends with the node that stands last within reach. An append lands at the end
    // of its parent's subtree: before that node, unless the parent is that node or one of its
    // ancestors, and then the node before it becomes the last one within reach.
    LastWithinReach last(tree_);
    for (OutlineNode *node = tree_.FirstNode(); node;) {
        if (TrimmedView(node->Text()) == parentName) {
            Append(node, childText, line);
            if (!last.Within(node))
                last.StepBack();
        }
        if (last.Is(node))
            return;
        if (node->Level() >= named.deepestLevel) {
            if (last.Within(node))
                return;
            node = NextOutsideSubtree(node);
        } else {
            node = tree_.NextNode(node);
        }
    }
}

void LevelBuilder::Append(OutlineNode *parent, const ChildText &text, int line)
{
    Register(tree_.AppendJoinedChild(parent, text.first, text.second, line));
}

OutlineNode *LevelBuilder::NextOutsideSubtree(OutlineNode *node) const
{
    for (OutlineNode *at = node; at; at = at->Parent()) {
        const int next = at->Row() + 1;
        if (next < tree_.ChildCountOf(at->Parent()))
            return tree_.ChildOf(at->Parent(), next);
    }
    return nullptr;
}

void LevelBuilder::Register(OutlineNode *node)
{
    names_.Add(node);
    const size_t level = static_cast<size_t>(node->Level());
    if (level < fresh_.size())
        fresh_[level] = false;
}

} // namespace

void BuildObjectTree(ThemeWorkspace &workspace, CommandHost &host)
{
    host.ShowStatus(StatusPanel::Phase, "Adding Parent Objects To Tree...");
    // Names as they stand in the theme are kept as views of it: a long name is held once.
    workspace.ObjectOutline.HoldTextBlocks(workspace.ThemeLines.Blocks());
    LevelBuilder builder(workspace, host);
    builder.AddTopLevelObjects();
    for (int level = 1; !builder.AddLevel(level); ++level) {
    }
    host.SetCursor(CursorShape::Default);
    host.ShowStatus(StatusPanel::Progress, "");
    host.ShowStatus(StatusPanel::Phase, "Finished Adding To Tree!");
}

} // namespace vl
