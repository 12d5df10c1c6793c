/*
 * Pins down how the object outline grows from parent lines of the form "NAME has parent  PARENT".
 * Objects whose parent is 0 are put under Theme first; each pass then gathers the names of one
 * level into LevelNames and hangs the children of those names. The tests fill the workspace's
 * lines, call BuildObjectOutline and compare the outline with the status texts that RecordingHost
 * kept. The last test looks at what stays behind when the first pass hits the node limit or the
 * memory budget.
 */
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/WorkspaceText.h"

#include <QTest>

using namespace vl;

namespace {

// Each pass announces itself once in status field 0 as "Adding Level N objects...", so counting
// those texts counts the passes. The comparison adds 1 when it is true.
int LevelPasses(const RecordingHost &host)
{
    int passes = 0;
    for (const std::string &text : host.statusHistory[0])
        passes += text.starts_with("Adding Level ");
    return passes;
}

} // namespace

class TestObjectTreeBuilder : public QObject
{
    Q_OBJECT

private slots:
    void buildsLevelByLevel_data();
    void buildsLevelByLevel();
    void statusTextsAndButton();
    void longChildNameIsHeldOnce();
    void duplicateNamesStopTheFirstPass_data();
    void duplicateNamesStopTheFirstPass();
};

void TestObjectTreeBuilder::buildsLevelByLevel_data()
{
    QTest::addColumn<QStringList>("objectList");
    // Leading blanks give a node's depth. The blank after a child's name is part of its text,
    // while top-level names have none.
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<int>("passes");
    // Even without lines the root is made and one pass is run.
    QTest::newRow("no parent lines") << QStringList{} << QStringList{"Theme"} << 1;
    // Pass 1 hangs B and C under A, and pass 2 hangs D under B. D is listed before C because the
    // outline is read depth first.
    QTest::newRow("four lines, stop rule at 5 nodes")
        << QStringList{"A has parent  0", "B has parent  A", "C has parent  A", "D has parent  B"}
        << QStringList{"Theme", " A", "  B ", "   D ", "  C "} << 2;
    // Pass 1 hangs B under A and is the last one, so the children of B are not looked for.
    QTest::newRow("chain of three: C is never hung")
        << QStringList{"A has parent  0", "B has parent  A", "C has parent  B"}
        << QStringList{"Theme", " A", "  B "} << 1;
    QTest::newRow("only top-level objects")
        << QStringList{"A has parent  0", "B has parent  0", "C has parent  0"}
        << QStringList{"Theme", " A", " B", " C"} << 1;
    // The two kinds of node cut the line differently: a top-level name ends at the first blank
    // followed by h, which turns "My house" into "My", while a child's name runs up to "has" and
    // stays "My house ".
    QTest::newRow("cut at the first blank h, or blank has")
        << QStringList{"A has parent  0", "My house has parent  0", "My house has parent  A"}
        << QStringList{"Theme", " A", "  My house ", " My"} << 1;
    // Y is hung once for each X on the level, but both times under the first X, and the second X
    // stays without children.
    QTest::newRow("duplicate names: the second X is pushed out of reach")
        << QStringList{"X has parent  0", "X has parent  0", "Y has parent  X"}
        << QStringList{"Theme", " X", "  Y ", "  Y ", " X"} << 1;
    // The passes below would never end by the stop rule alone.
    const QStringList three{"A has parent  0", "B has parent  0", "E has parent  0"};
    const QStringList threeOutline{"Theme", " A", " B", " E"};
    // In the rows that expect threeOutline neither of the two passes hangs anything, and the build
    // ends with a parent line left over.
    QTest::newRow("parent nobody bears")
        << three + QStringList{"C has parent  Z"} << threeOutline << 2;
    QTest::newRow("two objects naming each other")
        << three + QStringList{"C has parent  D", "D has parent  C"} << threeOutline << 2;
    // Names are compared with their blanks, so "A " does not find the node A.
    QTest::newRow("parent identifier with trailing blanks")
        << three + QStringList{"C has parent  A "} << threeOutline << 2;
    QTest::newRow("parent line made from a comment mentioning OBJID")
        << three + QStringList{"JID list has parent S"} << threeOutline << 2;
    // B exists, yet the object is not hung under it: "cat  " already holds the t and two blanks
    // that otherwise end "parent  ", so the parent's name is not read as B.
    QTest::newRow("t and two blanks inside the child name")
        << three + QStringList{"cat  A has parent  B"} << threeOutline << 2;
    // Pass 1 hangs C under A. Passes 2 and 3 add nothing, because no object is named Q.
    QTest::newRow("one object hung, one never")
        << three + QStringList{"C has parent  A", "F has parent  Q", "G has parent  Q"}
        << QStringList{"Theme", " A", "  C ", " B", " E"} << 3;
}

void TestObjectTreeBuilder::buildsLevelByLevel()
{
    QFETCH(QStringList, objectList);
    QFETCH(QStringList, outline);
    QFETCH(int, passes);
    ThemeWorkspace workspace;
    SetLines(workspace.ParentLines, objectList);
    RecordingHost host;
    ThemeCommands(workspace, host).BuildObjectOutline();
    QCOMPARE(OutlineOf(workspace.ObjectOutline), outline);
    QCOMPARE(LevelPasses(host), passes);
    // Building only reads the parent lines; they must come out unchanged.
    QCOMPARE(LinesOf(workspace.ParentLines), objectList);
    QCOMPARE(host.status[0], std::string("Finished Adding To Tree!"));
}

void TestObjectTreeBuilder::statusTextsAndButton()
{
    ThemeWorkspace workspace;
    SetLines(workspace.ParentLines,
             {"A has parent  0", "B has parent  A", "C has parent  A", "D has parent  B"});
    RecordingHost host;
    host.cursor = CursorShape::Busy;
    ThemeCommands(workspace, host).BuildObjectOutline();
    QCOMPARE(
        host.statusHistory[0],
        (std::vector<std::string>{"Adding Parent Objects To Tree...", "Adding Level 1 objects...",
                                  "Adding Level 2 objects...", "Finished Adding To Tree!"}));
    // The object numbers count the four parent lines from 0, before the first pass. Each pass then
    // writes its two texts, and the empty text at the end clears the field.
    QCOMPARE(
        host.statusHistory[1],
        (std::vector<std::string>{"Object : 0", "Object : 1", "Object : 2", "Object : 3",
                                  "Getting List Of Parents...", "Adding Child Objects...",
                                  "Getting List Of Parents...", "Adding Child Objects...", ""}));
    QCOMPARE(host.cursorHistory, std::vector<CursorShape>{CursorShape::Default});
    QVERIFY(host.IsEnabled(ThemeCommand::SortObjectOutline));
    // What remains are the names of the last pass's level. A was replaced when pass 2 began, and
    // D, hung in that pass, was not gathered.
    QCOMPARE(LinesOf(workspace.LevelNames), (QStringList{"B", "C"}));
    // Each pass processes events for every node of its level (pass 1 one, pass 2 two)
    // and once more at its end.
    QCOMPARE(host.processEventsCalls, 1 + 1 + 2 + 1);
}

// A child's node text is a copy (its name and a blank the line has not); the level's name is
// that copy, not one more, and stays readable after the node has gone.
void TestObjectTreeBuilder::longChildNameIsHeldOnce()
{
    ThemeWorkspace workspace;
    const std::string name(3 << 20, 'N');
    const std::string identifierLine = "OBJID " + name;
    // Q and R make a second pass, which gathers the child's name.
    SetLines(workspace.ThemeLines,
             {"OBJID P", "PARENTID 0", QString::fromStdString(identifierLine), "PARENTID P",
              "OBJID Q", "PARENTID P", "OBJID R", "PARENTID Q"});
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    commands.ScanParents();
    commands.BuildObjectOutline();
    // Node 0 is Theme and node 1 is P, so node 2 is P's first child, the one with the long name.
    OutlineNode *child = workspace.ObjectOutline.NodeAt(2);
    QCOMPARE(child->Text(), std::string_view(name + " "));
    QCOMPARE(workspace.LevelNames.Count(), 2);
    // Equal addresses show that the level's name points into the node's text. It is one character
    // shorter, as it leaves out the closing blank.
    QCOMPARE(static_cast<const void *>(workspace.LevelNames.At(0).data()),
             static_cast<const void *>(child->Text().data()));
    // Deleting it frees most of the outline's copied bytes, which makes it move the rest.
    workspace.ObjectOutline.DeleteNode(child);
    QCOMPARE(workspace.LevelNames.At(0), std::string_view(name));
}

// k top-level objects named X and one X under X would need about k * 2^k nodes: the first
// pass ends at the node limit, or, when it cannot fit the memory budget, before it appends.
void TestObjectTreeBuilder::duplicateNamesStopTheFirstPass_data()
{
    QTest::addColumn<int>("topLevelX");
    QTest::addColumn<int>("nodeLimit");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("nodes");
    const int noLimit = OutlineTree::kDefaultNodeLimit;
    // 12 * 2^12 is 49,152 nodes, far over the limit of 5000. Nodes appended before the limit was
    // met stay in the outline.
    QTest::newRow("at the node limit") << 12 << 5000 << qint64(MemoryBudget::DefaultLimit())
                                       << "The outline cannot hold more than 5000 nodes" << 5000;
    // 22 * 2^22 is over 92 million nodes against a budget of 1 MB. The refusal comes before any
    // child is appended, which leaves Theme and the 22 top-level objects.
    QTest::newRow("past the memory budget, before the first append")
        << 22 << noLimit << qint64(1 << 20)
        << QString::fromStdString(MemoryBudget::ExhaustedText(1 << 20)) << 1 + 22;
}

void TestObjectTreeBuilder::duplicateNamesStopTheFirstPass()
{
    QFETCH(int, topLevelX);
    QFETCH(int, nodeLimit);
    QFETCH(qint64, budget);
    QFETCH(QString, error);
    QFETCH(int, nodes);
    QStringList objectList(topLevelX, "X has parent  0");
    objectList << "X has parent  X";
    ThemeWorkspace workspace;
    workspace.ObjectOutline.SetNodeLimit(nodeLimit);
    workspace.Memory.SetLimit(static_cast<std::size_t>(budget));
    SetLines(workspace.ParentLines, objectList);
    RecordingHost host;
    host.cursor = CursorShape::Busy;
    try {
        ThemeCommands(workspace, host).BuildObjectOutline();
        QFAIL("no error");
    } catch (const EOutlineLimit &stop) {
        QVERIFY2(QString(stop.what()).contains(error), stop.what());
    }
    QCOMPARE(workspace.ObjectOutline.NodeCount(), nodes);
    // The level's names were complete before the error: one X for each top-level object, without
    // the X that is a child.
    QCOMPARE(LinesOf(workspace.LevelNames), QStringList(topLevelX, "X"));
    QCOMPARE(host.status[0], std::string("Adding Level 1 objects..."));
    QCOMPARE(host.status[1], std::string("Adding Child Objects..."));
    // The error leaves the build before its closing steps, so the cursor is still Busy and the
    // sort command is not enabled. Code that catches it cannot count on either having been set.
    QCOMPARE(host.cursor, CursorShape::Busy);
    QVERIFY(!host.IsEnabled(ThemeCommand::SortObjectOutline));
}

QTEST_APPLESS_MAIN(TestObjectTreeBuilder)
#include "tst_objecttreebuilder.moc"
