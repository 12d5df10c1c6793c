/*
 * Checks MinimumAppends, which gives a lower bound for the nodes that one level pass adds to the
 * object outline. Fixed cases first pin the counting rule and its stop limit. Then random parent
 * lists go through the real tree builder, while a host that listens to its status texts and
 * command changes computes the bound at the start of each pass and notes the real growth at its
 * end. The bound may fall short of the growth but must not exceed it.
 */
#include "core/analysis/LevelGrowth.h"
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"
#include "support/RecordingHost.h"
#include "support/WorkspaceText.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>
#include <map>
#include <random>
#include <string>

using namespace vl;

namespace {

// "P>C*r": a line hanging C under P, run r times.
std::vector<LevelLine> PassOf(const QStringList &texts, std::vector<std::string> &names)
{
    names.clear();
    // The lines refer to these strings in place, so the vector must not move them by growing; two
    // names per line are reserved. For the same reason the caller owns the names and has to keep
    // them as long as the lines.
    names.reserve(2 * static_cast<size_t>(texts.size()));
    std::vector<LevelLine> lines;
    for (const QString &text : texts) {
        // "X>Y*3" splits into X, Y and 3. Both separators must be present, since three parts are
        // read unchecked.
        const QStringList parts = text.split(QRegularExpression("[>*]"));
        names.push_back(parts[0].toStdString());
        names.push_back(parts[1].toStdString());
        lines.push_back({names[names.size() - 2], names.back(), parts[2].toInt()});
    }
    return lines;
}

// The number of nodes bearing each trimmed text.
std::map<std::string, std::int64_t, std::less<>> NodesByName(const OutlineTree &tree)
{
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::int64_t, std::less<>> counts;
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        ++counts[std::string(TrimmedView(node->Text()))];
    return counts;
}

// Watches the tree builder: at the start of each level pass it counts the least appends from
// the pass's state, as the builder's rule reads (a line runs once for every name of the level
// equal to its parent identifier), and at the end of the pass it takes what was appended.
class PassWatcher : public RecordingHost
{
public:
    struct Pass
    {
        std::int64_t bound;
        std::int64_t appends;
    };

    explicit PassWatcher(const ThemeWorkspace &workspace) : ws_(workspace) {}

    void ShowStatus(StatusPanel panel, const std::string &text) override
    {
        RecordingHost::ShowStatus(panel, text);
        // This status text marks the start of a pass. The node count and the bound are both taken
        // here, before the pass appends anything, because the bound depends on the tree as it
        // stands.
        if (text == "Adding Child Objects...") {
            start_ = ws_.ObjectOutline.NodeCount();
            bound_ = BoundOfPass();
        }
    }
    void SetCommandEnabled(ThemeCommand command, bool enabled) override
    {
        RecordingHost::SetCommandEnabled(command, enabled);
        // Enabling the sort command marks the end of a pass. A pass that throws does not get this
        // far and leaves no entry.
        if (command == ThemeCommand::SortObjectOutline && enabled)
            passes.push_back({bound_, ws_.ObjectOutline.NodeCount() - start_});
    }

    std::vector<Pass> passes;

private:
    std::int64_t BoundOfPass() const
    {
        std::vector<std::string> children;
        // The level lines hold views of these strings, so room for all of them is made before the
        // first is added.
        children.reserve(static_cast<size_t>(ws_.ParentLines.Count()));
        std::vector<LevelLine> lines;
        for (int k = 0; k < ws_.ParentLines.Count(); ++k) {
            const std::string_view parent = ws_.ParentLines.ParentIdOf(k);
            int runs = 0;
            // A name that stands twice in the level counts twice: the line then has two runs. The
            // names are compared as they are, blanks included, whereas the tree's nodes are
            // counted by trimmed text.
            for (int entry = 0; entry < ws_.LevelNames.Count(); ++entry)
                runs += ws_.LevelNames.At(entry) == parent;
            children.push_back(Trimmed(ws_.ParentLines.At(k).ChildNodeText()));
            if (runs > 0)
                lines.push_back({parent, children.back(), runs});
        }
        const auto counts = NodesByName(ws_.ObjectOutline);
        const auto nodesNamed = [&counts](std::string_view name) -> std::int64_t {
            const auto found = counts.find(name);
            return found == counts.end() ? 0 : found->second;
        };
        // With the largest possible limit the count does not stop early, so the whole pass is
        // measured.
        return MinimumAppends(lines, nodesNamed, std::numeric_limits<std::int64_t>::max());
    }

    // The builder changes this workspace while the watcher reads it; it has to outlive the
    // watcher.
    const ThemeWorkspace &ws_;
    int start_ = 0;
    std::int64_t bound_ = 0;
};

// A few objects whose names repeat, some of them with blanks the builder trims away.
QStringList RandomParentLines(std::mt19937 &random)
{
    static const char *const children[] = {"X", "Y", "Z", "A", "B", "X ", " Y", "Z h"};
    // "0" stands twice, so about a quarter of the lines hang from it.
    static const char *const parents[] = {"0", "0", "X", "Y", "Z", "A", "B", "X "};
    std::uniform_int_distribution<int> count(2, 9);
    std::uniform_int_distribution<int> child(0, int(std::size(children)) - 1);
    std::uniform_int_distribution<int> parent(0, int(std::size(parents)) - 1);
    QStringList lines;
    for (int k = count(random); k > 0; --k)
        lines << QString("%1 has parent  %2").arg(children[child(random)], parents[parent(random)]);
    return lines;
}

} // namespace

class TestLevelGrowth : public QObject
{
    Q_OBJECT

private slots:
    void countsTheLeastAppends_data();
    void countsTheLeastAppends();
    void neverCountsMoreThanThePassAppends();
};

void TestLevelGrowth::countsTheLeastAppends_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("nodes"); // the names of the tree's nodes, trimmed
    QTest::addColumn<qint64>("stopAt");
    QTest::addColumn<qint64>("appends");
    // A limit that the rows using it stay far below, so that it does not affect their result.
    const qint64 never = 1'000'000'000;
    QTest::newRow("one node of the name: one child a run")
        << QStringList{"X>Y*3"} << QStringList{"X"} << never << qint64(3);
    // Five nodes named X give (5 + 1) / 2 = 3 children for one run.
    QTest::newRow("several nodes of the name: half of them, rounded up")
        << QStringList{"X>Y*1"} << QStringList{"X", "X", "X", "X", "X"} << never << qint64(3);
    QTest::newRow("two nodes named X last in the tree: two children")
        << QStringList{"X>Y*2"} << QStringList{"X", "X"} << never << qint64(2);
    // No halving here: 22 nodes gain 22, the resulting 44 gain 44, and 88 gain 88, which makes
    // 154.
    QTest::newRow("a child bearing its parent's name doubles the name each run")
        << QStringList{"X>X*3"} << QStringList(22, "X") << never << qint64(22 + 44 + 88);
    // Four X give two new Y. With the one already there that is three Y, and half of three,
    // rounded up, gives two Z.
    QTest::newRow("children counted for the lines after them")
        << QStringList{"X>Y*1", "Y>Z*1"} << QStringList{"X", "X", "X", "X", "Y"} << never
        << qint64(2 + 2);
    QTest::newRow("a name no node bears")
        << QStringList{"Q>Y*2"} << QStringList{"X"} << never << qint64(0);
    // The limit is tested between runs. After five runs the sum is 682, still below 1000, so a
    // sixth is counted whole and the result is 1386, above the limit.
    QTest::newRow("counting stops once the limit is reached")
        << QStringList{"X>X*1000"} << QStringList(22, "X") << qint64(1000)
        << qint64(22 + 44 + 88 + 176 + 352 + 704);
    // Each run adds one, so counting ends at exactly 10 of the million runs, and the second line
    // adds nothing more.
    QTest::newRow("alike runs stop at the limit too")
        << QStringList{"X>Y*1000000", "X>Y*5"} << QStringList{"X"} << qint64(10) << qint64(10);
}

void TestLevelGrowth::countsTheLeastAppends()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, nodes);
    QFETCH(qint64, stopAt);
    QFETCH(qint64, appends);
    std::vector<std::string> names;
    const std::vector<LevelLine> pass = PassOf(lines, names);
    // This reports only the nodes present at the start; those added by earlier lines and runs must
    // be tracked by MinimumAppends itself.
    const auto nodesNamed = [&nodes](std::string_view name) -> std::int64_t {
        return nodes.count(QString::fromStdString(std::string(name)));
    };
    QCOMPARE(MinimumAppends(pass, nodesNamed, stopAt), appends);
}

// The count is a promise the builder acts on: a pass is stopped only where it must fail. Any
// level pass of the real builder appending fewer nodes than counted breaks that promise.
void TestLevelGrowth::neverCountsMoreThanThePassAppends()
{
    // The fixed seed repeats the same lists on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(21);
    int passes = 0, exact = 0;
    while (passes < 2000) {
        ThemeWorkspace workspace;
        // Names that are their own parents can double the tree in every run; the limit ends such
        // growth with an exception.
        workspace.ObjectOutline.SetNodeLimit(100'000);
        const QStringList lines = RandomParentLines(random);
        SetLines(workspace.ParentLines, lines);
        PassWatcher watcher(workspace);
        try {
            ThemeCommands(workspace, watcher).BuildObjectOutline();
        } catch (const EOutlineLimit &) {
            // The pass that reached the node limit is not counted.
        }
        for (const PassWatcher::Pass &pass : watcher.passes) {
            QVERIFY2(
                pass.bound <= pass.appends,
                qPrintable(lines.join(" / ") +
                           QString(": %1 counted, %2 appended").arg(pass.bound).arg(pass.appends)));
            // Counts how often the bound is met exactly. This is only reported, not checked, and
            // shows how close the estimate comes.
            exact += pass.bound == pass.appends;
            ++passes;
        }
    }
    qInfo("%d level passes, %d of them counted exactly", passes, exact);
}

QTEST_APPLESS_MAIN(TestLevelGrowth)
#include "tst_levelgrowth.moc"
