/*
 * Exercises AnnotateComments on its own, with outline and theme lines put straight into the
 * workspace and no file read. For each node below the root, the command looks for the object's
 * OBJID line, gathers the lines of its comment block and appends each in brackets to the node's
 * text. The rows pin down how lines are matched and where a block starts and ends; the other tests
 * cover an outline with nothing to annotate and a scan that runs off the list.
 */
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/WorkspaceText.h"

#include <QTest>

using namespace vl;

class TestCommentAnnotation : public QObject
{
    Q_OBJECT

private slots:
    void annotatesFromThemeList_data();
    void annotatesFromThemeList();
    void rootOnlyOnlyCloses();
    void scanPastTheEndFails();
};

void TestCommentAnnotation::annotatesFromThemeList_data()
{
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<QStringList>("themeList");
    QTest::addColumn<QStringList>("annotated");
    const QStringList twoObjects{
        "OBJECT", "OBJID A", "PARENTID 0", "COMMENTS", "one", "two", "!COMMENTS", "!OBJECT",
        "OBJECT", "OBJID B", "PARENTID A", "COMMENTS", "one", "two", "!COMMENTS", "!OBJECT"};
    QTest::newRow("top-level and deeper object")
        << QStringList{"Theme", " A", "  B "} << twoObjects
        << QStringList{"Theme", " A (one) (two)", "  B  (one) (two)"};
    // Lines are taken as they stand: an empty one gives (), outer spaces stay, and repeats are
    // kept. Inside the block, IMAGEFILE or a mention of COMMENTS is plain comment text.
    QTest::newRow("empty, padded, doubled lines and keywords")
        << QStringList{"Theme", " A"}
        << QStringList{"OBJID A",    "PARENTID 0",      "COMMENTS",        "",
                       "  padded  ", "IMAGEFILE x.bmp", "IMAGEFILE x.bmp", "more COMMENTS here",
                       "!COMMENTS",  "!OBJECT"}
        << QStringList{"Theme",
                       " A () (  padded  ) (IMAGEFILE x.bmp) (IMAGEFILE x.bmp) (more COMMENTS "
                       "here)"};
    // A has no comment block, and its IMAGEFILE line is not mistaken for one. Z has no OBJID line
    // at all, which leaves its text unchanged and is not an error.
    QTest::newRow("no comments, no identifier line")
        << QStringList{"Theme", " A", " Z"}
        << QStringList{"OBJID A", "PARENTID 0", "IMAGEFILE a.bmp", "!OBJECT"}
        << QStringList{"Theme", " A", " Z"};
    // The name is matched as the beginning of an identifier and the first hit wins, so Clock takes
    // the block of ClockHand. The trailing space of the deeper node does not prevent the match.
    QTest::newRow("a name that begins another identifier takes its comments")
        << QStringList{"Theme", " Clock", "  Clock "}
        << QStringList{"OBJID ClockHand", "COMMENTS", "hand", "!COMMENTS", "!OBJECT",
                       "OBJID Clock",     "COMMENTS", "face", "!COMMENTS", "!OBJECT"}
        << QStringList{"Theme", " Clock (hand)", "  Clock  (hand)"};
    // After !OBJECT nothing more is collected, so d is left out even though !COMMENTS comes later.
    QTest::newRow("comments end at !OBJECT when not closed")
        << QStringList{"Theme", " A"}
        << QStringList{"OBJID A", "COMMENTS", "c", "!OBJECT", "d", "!COMMENTS"}
        << QStringList{"Theme", " A (c)"};
    // Any line containing COMMENTS opens the block, here "the COMMENTS". From then on the bare
    // COMMENTS line is itself a comment, so y, COMMENTS and z are all appended.
    QTest::newRow("flag set by a line inside the object, not only the opening line")
        << QStringList{"Theme", " A"}
        << QStringList{"OBJID A", "x", "the COMMENTS", "y", "COMMENTS", "z", "!COMMENTS"}
        << QStringList{"Theme", " A (y) (COMMENTS) (z)"};
}

void TestCommentAnnotation::annotatesFromThemeList()
{
    QFETCH(QStringList, outline);
    QFETCH(QStringList, themeList);
    QFETCH(QStringList, annotated);
    ThemeWorkspace workspace;
    // A new workspace already holds a Theme root, and each row brings its own; without clearing
    // there would be two.
    workspace.ObjectOutline.Clear();
    FillOutline(workspace.ObjectOutline, outline);
    SetLines(workspace.ThemeLines, themeList);
    RecordingHost host;
    ThemeCommands(workspace, host).AnnotateComments();
    QCOMPARE(OutlineOf(workspace.ObjectOutline), annotated);
    QCOMPARE(host.status[0], std::string("Search Completed!"));
    QCOMPARE(host.status[1], std::string("All Objects Updated!"));
    QCOMPARE(host.cursorHistory,
             (std::vector<CursorShape>{CursorShape::Busy, CursorShape::Default}));
}

void TestCommentAnnotation::rootOnlyOnlyCloses()
{
    ThemeWorkspace workspace;
    // A block is named after the root on purpose: the root must stay without a comment even when
    // one could be found for it.
    SetLines(workspace.ThemeLines, {"OBJID Theme", "COMMENTS", "x", "!COMMENTS"});
    RecordingHost host;
    ThemeCommands(workspace, host).AnnotateComments();
    QCOMPARE(OutlineOf(workspace.ObjectOutline), QStringList{"Theme"});
    QCOMPARE(host.statusHistory[0], std::vector<std::string>{"Search Completed!"});
    QCOMPARE(host.statusHistory[1], std::vector<std::string>{"All Objects Updated!"});
    // Events are processed only while objects are worked through, and here there are none.
    QCOMPARE(host.processEventsCalls, 0);
}

void TestCommentAnnotation::scanPastTheEndFails()
{
    ThemeWorkspace workspace;
    FillOutline(workspace.ObjectOutline, {"A", "B"}, workspace.ObjectOutline.NodeAt(0));
    // A's block is complete, but B has neither comments nor a closing line. The eight lines are 0
    // to 7, so the scan for B fails at index 8, after A has been given its comment.
    SetLines(workspace.ThemeLines, {"OBJID A", "PARENTID 0", "COMMENTS", "c", "!COMMENTS",
                                    "!OBJECT", "OBJID B", "PARENTID 0"});
    RecordingHost host;
    try {
        ThemeCommands(workspace, host).AnnotateComments();
        QFAIL("no error");
    } catch (const EListError &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("List index out of bounds (8)"));
    }
    QCOMPARE(OutlineOf(workspace.ObjectOutline), (QStringList{"Theme", " A (c)", " B"}));
    QCOMPARE(host.cursor, CursorShape::Busy);
    QCOMPARE(host.status[0], std::string("Searching For Comments..."));
    // The count leaves out the root: three nodes make two objects, and the failing one is the
    // second.
    QCOMPARE(host.status[1], std::string("Object : 2 of 2"));
}

QTEST_APPLESS_MAIN(TestCommentAnnotation)
#include "tst_commentannotation.moc"
