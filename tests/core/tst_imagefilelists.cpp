/*
 * Checks how the IMAGEFILE lines of a theme are hung as nodes under the objects they belong to,
 * and how an object's name is taken from its node text. Each outline test fills a workspace by
 * hand: objects in the left outline, nodes to hang entries on in the right one, and the theme's
 * lines. It then runs AddImageEntries once and compares the right outline with the status texts a
 * recording host has kept. The last two tests pin down what remains when the run ends in an
 * exception.
 */
#include "core/analysis/ImageFileLists.h"
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/WorkspaceText.h"

#include <QTest>

using namespace vl;

class TestImageFileLists : public QObject
{
    Q_OBJECT

private slots:
    void objectNameOfNode_data();
    void objectNameOfNode();
    void hangsImageEntries_data();
    void hangsImageEntries();
    void missingObjectEndFails();
    void shorterRightOutlineFails();
};

void TestImageFileLists::objectNameOfNode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // The first bracket ends the name, so the second one plays no part.
    QTest::newRow("annotated") << "Clock (shows the time) (x)"
                               << "Clock";
    // Of the two blanks one goes with the cut before the bracket and the other is trimmed.
    QTest::newRow("annotated, trailing blank") << "Hand  (c)"
                                               << "Hand";
    // The cut takes the character before the bracket along, whatever it is: "Btn(1)" loses its n.
    QTest::newRow("no blank before the bracket") << "Btn(1)"
                                                 << "Bt";
    QTest::newRow("bracket first") << "(x)"
                                   << "";
    QTest::newRow("plain, trimmed") << " Hand "
                                    << "Hand";
    // The bare text Theme yields the name passed in as the previous one; with an annotation, as in
    // the next row, it is a name like others.
    QTest::newRow("Theme keeps the previous name") << "Theme"
                                                   << "previous";
    QTest::newRow("annotated Theme") << "Theme (c)"
                                     << "Theme";
}

void TestImageFileLists::objectNameOfNode()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(ObjectNameOfNode(text.toStdString(), "previous")), name);
}

void TestImageFileLists::hangsImageEntries_data()
{
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<QStringList>("themeList");
    QTest::addColumn<QStringList>("props");
    QTest::addColumn<int>("count");
    QTest::newRow("only Theme") << QStringList{"Theme"} << QStringList{"OBJID Theme"}
                                << QStringList{"Theme"} << 0;
    // Each entry goes in above the earlier ones, so b.bmp, read second, ends up first.
    QTest::newRow("newest first, none without images")
        << QStringList{"Theme", " A", " B"}
        << QStringList{"OBJID A", "IMAGEFILE a.bmp", "IMAGEFILE b.bmp",
                       "!OBJECT", "OBJID B",         "!OBJECT"}
        << QStringList{"Theme", " A", "  IMAGEFILE b.bmp", "  IMAGEFILE a.bmp", " B"} << 2;
    // The search accepts text that goes on after the name: "OBJID Clock" is found in "OBJID
    // ClockHand", so Clock gets hand.bmp. Hand is found in the comment line, and its images are
    // read on past !COMMENTS up to !OBJECT.
    QTest::newRow("key matches a longer identifier or a comment first")
        << QStringList{"Theme", " Clock", " Hand"}
        << QStringList{"OBJID ClockHand",         "IMAGEFILE hand.bmp", "!OBJECT",   "COMMENTS",
                       "OBJID Hand in a comment", "IMAGEFILE c.bmp",    "!COMMENTS", "!OBJECT"}
        << QStringList{"Theme", " Clock", "  IMAGEFILE hand.bmp", " Hand", "  IMAGEFILE c.bmp"}
        << 2;
    // Reading for A stops only at !OBJECT and so runs through B's lines too. A gets two entries
    // and B one, which makes 3, with b.bmp counted twice.
    QTest::newRow("an object without its end collects the next object's images")
        << QStringList{"Theme", " A", "  B "}
        << QStringList{"OBJID A", "IMAGEFILE a.bmp", "OBJID B", "IMAGEFILE b.bmp", "!OBJECT"}
        << QStringList{"Theme",
                       " A",
                       "  IMAGEFILE b.bmp",
                       "  IMAGEFILE a.bmp",
                       "  B ",
                       "   IMAGEFILE b.bmp"}
        << 3;
    // The theme has an image under OBJID Theme, yet neither Theme node receives it, and the count
    // stays at 1.
    QTest::newRow("a second Theme node is passed over")
        << QStringList{"Theme", " Theme", " A (c)"}
        << QStringList{"OBJID Theme", "IMAGEFILE t.bmp", "!OBJECT",
                       "OBJID A",     "IMAGEFILE a.bmp", "!OBJECT"}
        << QStringList{"Theme", " Theme", " A (c)", "  IMAGEFILE a.bmp"} << 1;
}

void TestImageFileLists::hangsImageEntries()
{
    QFETCH(QStringList, outline);
    QFETCH(QStringList, themeList);
    QFETCH(QStringList, props);
    QFETCH(int, count);
    ThemeWorkspace workspace;
    // A new workspace already holds a Theme node, and the rows bring their own.
    workspace.ObjectOutline.Clear();
    FillOutline(workspace.ObjectOutline, outline);
    // The copy is taken after the outline is filled, so that a node has the same position on both
    // sides.
    workspace.PropertyOutline.CopyNodesFrom(workspace.ObjectOutline);
    SetLines(workspace.ThemeLines, themeList);
    RecordingHost host;
    host.buttons[ThemeCommand::AddImageEntries] = true;
    ThemeCommands(workspace, host).AddImageEntries();
    QCOMPARE(OutlineOf(workspace.PropertyOutline), props);
    // Entries go into the right outline alone; the left one must come out as it went in.
    QCOMPARE(OutlineOf(workspace.ObjectOutline), outline);
    QCOMPARE(host.status[0], std::to_string(count) + " Images found!");
    QCOMPARE(host.status[1],
             std::string("Left click on a bitmap to view it. Then right click to edit."));
    // Every row begins with Theme, which keeps the previous name. There is none yet, so the first
    // text ends after the blank.
    QCOMPARE(host.statusHistory[1].front(), std::string("Adding for "));
    QVERIFY(!host.IsEnabled(ThemeCommand::AddImageEntries));
    QVERIFY(host.cursorHistory.empty());
}

void TestImageFileLists::missingObjectEndFails()
{
    ThemeWorkspace workspace;
    FillOutline(workspace.ObjectOutline, {"A", "B"}, workspace.ObjectOutline.NodeAt(0));
    workspace.PropertyOutline.CopyNodesFrom(workspace.ObjectOutline);
    // B's block has no !OBJECT. Its reading starts at index 3, takes b.bmp at index 4 and then
    // asks for index 5 of a five-line list.
    SetLines(workspace.ThemeLines,
             {"OBJID A", "IMAGEFILE a.bmp", "!OBJECT", "OBJID B", "IMAGEFILE b.bmp"});
    RecordingHost host;
    host.buttons[ThemeCommand::AddImageEntries] = true;
    try {
        ThemeCommands(workspace, host).AddImageEntries();
        QFAIL("no error");
    } catch (const EListError &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("List index out of bounds (5)"));
    }
    // What was hung before the failure stays, B's own entry included.
    QCOMPARE(OutlineOf(workspace.PropertyOutline),
             (QStringList{"Theme", " A", "  IMAGEFILE a.bmp", " B", "  IMAGEFILE b.bmp"}));
    QCOMPARE(host.status[0], std::string("Adding Images..."));
    QCOMPARE(host.status[1], std::string("Adding for B"));
    // The command is disabled only by a run that completes, so it is still available here.
    QVERIFY(host.IsEnabled(ThemeCommand::AddImageEntries));
}

// The right-hand outline is not a copy of the left one (an Analyse that failed after the
// copy of an earlier theme): entries go by position, and a position past its end fails as a
// lookup there does, with what came before it kept.
void TestImageFileLists::shorterRightOutlineFails()
{
    ThemeWorkspace workspace;
    // Counted from 0, A is node 1 on the left, so its image lands under X, node 1 on the right. B
    // has no image. C is node 3, while the right outline by then ends at node 2.
    FillOutline(workspace.ObjectOutline, {"A", "B", "C"}, workspace.ObjectOutline.NodeAt(0));
    FillOutline(workspace.PropertyOutline, {"Theme", " X"});
    SetLines(workspace.ThemeLines, {"OBJID A", "IMAGEFILE a.bmp", "!OBJECT", "OBJID B", "!OBJECT",
                                    "OBJID C", "IMAGEFILE c.bmp", "!OBJECT"});
    RecordingHost host;
    try {
        ThemeCommands(workspace, host).AddImageEntries();
        QFAIL("no error");
    } catch (const ETreeError &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("Invalid index"));
    }
    QCOMPARE(OutlineOf(workspace.PropertyOutline),
             (QStringList{"Theme", " X", "  IMAGEFILE a.bmp"}));
    QCOMPARE(host.status[1], std::string("Adding for C"));
}

QTEST_APPLESS_MAIN(TestImageFileLists)
#include "tst_imagefilelists.moc"
