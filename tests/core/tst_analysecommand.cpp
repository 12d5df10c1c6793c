/*
 * Runs ThemeCommands on a ThemeWorkspace with a RecordingHost in place of the window, and compares
 * the outlines, lists, status texts, cursor and buttons afterwards. The usual order is ReadTheme,
 * Analyse, AddImageEntries and ExportOutline, each working on what the one before left in the
 * workspace. Besides the full run, the tests cover sorting, analyses that fail partway, a second
 * theme in the same workspace, and a memory budget. Themes come from a fixture or are written line
 * by line into a temporary directory.
 */
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"
#include "support/WorkspaceText.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vl;

namespace {

std::string Fixture(const char *name)
{
    return fixturePath(QStringLiteral("core/") + QLatin1String(name)).toStdString();
}

// Writes lines ended by CR LF into a theme file in dir.
std::string WriteTheme(const QTemporaryDir &dir, const QStringList &lines)
{
    // The name is fixed, so a second theme in the same directory would replace the first; tests
    // that need two use two directories. An empty list still writes one CR LF, that is, a single
    // blank line.
    const QString path = dir.filePath("theme.INI");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join("\r\n").toLatin1() + "\r\n");
    return path.toStdString();
}

// Takes names and parents in turn and makes a block of four lines from each pair: "b", "0" gives
// OBJECT, OBJID b, PARENTID 0, !OBJECT. A last name without a parent is dropped by the loop's
// bound.
QStringList Objects(const QStringList &nameAndParent)
{
    QStringList lines;
    for (int i = 0; i + 1 < nameAndParent.size(); i += 2)
        lines << "OBJECT"
              << "OBJID " + nameAndParent[i] << "PARENTID " + nameAndParent[i + 1] << "!OBJECT";
    return lines;
}

} // namespace

class TestAnalyseCommand : public QObject
{
    Q_OBJECT

private slots:
    // The default locale belongs to the whole process and analysedOutlines changes it. Qt Test
    // calls this after each data row too, so no row or later test inherits another's locale.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void workedExampleFromReadToExport();
    void analysedOutlines_data();
    void analysedOutlines();
    void failureLeavesStepsDone_data();
    void failureLeavesStepsDone();
    void secondAnalysisReplacesImageEntries();
    void anotherThemeIsAnalysedFromItsOwnLines();
    void longNameIsHeldOnce();
};

void TestAnalyseCommand::workedExampleFromReadToExport()
{
    QTemporaryDir dir;
    ThemeWorkspace workspace;
    // Both paths are moved to the temporary directory, because a new workspace points to the home
    // folder.
    workspace.ExportPath = dir.filePath("VL Theme Analysis.Txt").toStdString();
    workspace.ExportFolder = dir.path().toStdString();
    RecordingHost host;
    ThemeCommands commands(workspace, host);

    commands.ReadTheme(Fixture("worked-example.INI"));
    QCOMPARE(workspace.ThemeLines.Count(), 13);

    // Drops the cursor changes made while reading, so that the front of the history checked below
    // is the first shape Analyse sets.
    host.cursorHistory.clear();
    commands.Analyse();
    QCOMPARE(LinesOf(workspace.ParentLines),
             (QStringList{"Clock has parent  0", "Hand has parent  Clock"}));
    QCOMPARE(OutlineOf(workspace.ObjectOutline),
             (QStringList{"Theme", " Clock (shows the time)", "  Hand "}));
    // The property outline starts as a copy of the finished object outline, comments included;
    // image entries are added to it later.
    QCOMPARE(OutlineOf(workspace.PropertyOutline), OutlineOf(workspace.ObjectOutline));
    QCOMPARE(host.status[0], std::string("Search Completed!"));
    QCOMPARE(host.status[1], std::string("All Objects Updated!"));
    QCOMPARE(host.cursor, CursorShape::Default);
    QCOMPARE(host.cursorHistory.front(), CursorShape::Busy);
    QVERIFY(!host.IsEnabled(ThemeCommand::Analyse));
    QVERIFY(host.IsEnabled(ThemeCommand::ExportOutline));
    QVERIFY(host.IsEnabled(ThemeCommand::AddImageEntries));
    QVERIFY(host.IsEnabled(ThemeCommand::SortObjectOutline));
    QCOMPARE(host.expandAllCalls, 1);
    // Hand is missing here although it is in the outline: only the name that has children is left
    // in the list.
    QCOMPARE(LinesOf(workspace.LevelNames), QStringList{"Clock"});
    // The search text appears twice for two objects. The status history was not cleared after
    // reading, so the comparison skips its first two texts.
    const std::vector<std::string> phases{"Analysing...",
                                          "Adding Parent Objects To Tree...",
                                          "Adding Level 1 objects...",
                                          "Finished Adding To Tree!",
                                          "Sorting...",
                                          "Sorted!",
                                          "Searching For Comments...",
                                          "Searching For Comments...",
                                          "Search Completed!"};
    QCOMPARE(
        std::vector<std::string>(host.statusHistory[0].begin() + 2, host.statusHistory[0].end()),
        phases);

    commands.AddImageEntries();
    // Image entries go one level below their object and ahead of its child objects, so clock.bmp
    // stands before Hand.
    QCOMPARE(OutlineOf(workspace.PropertyOutline),
             (QStringList{"Theme", " Clock (shows the time)", "  IMAGEFILE clock.bmp", "  Hand ",
                          "   IMAGEFILE hand.bmp"}));
    QCOMPARE(host.status[0], std::string("2 Images found!"));

    host.cursorHistory.clear();
    commands.ExportOutline();
    QFile exported(dir.filePath("VL Theme Analysis.Txt"));
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The object outline is what gets exported, so the image entries just added do not appear.
    // Each level adds one space of indent, and the space after Hand is kept.
    QCOMPARE(exported.readAll(), QByteArray("Theme\r\n Clock (shows the time)\r\n  Hand \r\n"));
    QCOMPARE(host.messages, std::vector<std::string>{"Theme has been saved to file : " +
                                                     workspace.ExportPath + "  Now Opening!"});
    QCOMPARE(host.launches.size(), size_t(1));
    QCOMPARE(host.launches[0].file, workspace.ExportPath);
    QCOMPARE(host.launches[0].parameters, std::string());
    QCOMPARE(host.launches[0].folder, workspace.ExportFolder);
    QCOMPARE(host.launches[0].showMode, 1);
    // One export goes through busy and default twice, so the history holds four shapes.
    QCOMPARE(host.cursorHistory,
             (std::vector<CursorShape>{CursorShape::Busy, CursorShape::Default, CursorShape::Busy,
                                       CursorShape::Default}));
    QCOMPARE(host.status[0], std::string("Analysis Exported To File!"));
    QCOMPARE(host.status[1], std::string());
}

void TestAnalyseCommand::analysedOutlines_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("theme");
    QTest::addColumn<QStringList>("outline");
    const QStringList unsorted =
        Objects({"b", "0", "A", "0", "C", "0", "x", "b", "Y", "b", "w", "b"});
    // Siblings are sorted within their own parent and without regard to case: by character code, C
    // would come before b and Y before w. Objects below the top level carry a trailing space in
    // their text.
    const QStringList sorted{"Theme", " A", " b", "  w ", "  x ", "  Y ", " C"};
    QTest::newRow("sorted alphabetically, C locale") << "C" << unsorted << sorted;
    QTest::newRow("sorted alphabetically, en_US") << "en_US" << unsorted << sorted;
    QTest::newRow("empty theme") << "C" << QStringList{} << QStringList{"Theme"};
    QTest::newRow("comment mentioning OBJID never ends the builder by itself")
        << "C"
        << Objects({"A", "0", "B", "0", "E", "0"}) +
               QStringList{"OBJECT",         "OBJID F",   "PARENTID A", "COMMENTS",
                           "see OBJID list", "!COMMENTS", "!OBJECT"}
        << QStringList{"Theme", " A", "  F  (see OBJID list) (see OBJID list)", " B", " E"};
}

void TestAnalyseCommand::analysedOutlines()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, theme);
    QFETCH(QStringList, outline);
    // Set before the commands run, so that a sort depending on the locale would show up as a
    // difference between the two rows with the same expected outline.
    QLocale::setDefault(QLocale(locale));
    QTemporaryDir dir;
    ThemeWorkspace workspace;
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    commands.ReadTheme(WriteTheme(dir, theme));
    commands.Analyse();
    QCOMPARE(OutlineOf(workspace.ObjectOutline), outline);
    QCOMPARE(OutlineOf(workspace.PropertyOutline), outline);
    QVERIFY(host.IsEnabled(ThemeCommand::ExportOutline));
    QVERIFY(host.IsEnabled(ThemeCommand::AddImageEntries));
    QCOMPARE(host.status[0], std::string("Search Completed!"));
}

void TestAnalyseCommand::failureLeavesStepsDone_data()
{
    QTest::addColumn<QStringList>("theme");
    QTest::addColumn<int>("nodeLimit");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<QString>("phase");
    // The list has five lines, 0 to 4, and ends on an OBJID line. Looking for the line after it
    // asks for index 5, while the outline still has only its root.
    QTest::newRow("identifier line at the end")
        << QStringList{"OBJECT", "OBJID A", "PARENTID 0", "!OBJECT", "OBJID B"} << 100
        << "List index out of bounds (5)" << QStringList{"Theme"} << "Analysing...";
    // B's block is never closed, so the search for its comments runs from its OBJID line past
    // index 6 and fails at 7. Both objects are already in the outline by then.
    QTest::newRow("comment scan past the end")
        << QStringList{"OBJECT", "OBJID A", "PARENTID 0", "!OBJECT",
                       "OBJECT", "OBJID B", "PARENTID 0"}
        << 100 << "List index out of bounds (7)" << QStringList{"Theme", " A", " B"}
        << "Searching For Comments...";
    // Twelve top-level objects share the name X, and a thirteenth X has X as its parent. Every
    // match adds nodes that match again, so the outline grows until the limit stops it. The empty
    // expected outline means that the partial tree is not compared.
    QStringList duplicates;
    for (int i = 0; i < 12; ++i)
        duplicates << "OBJID X"
                   << "PARENTID 0";
    duplicates << "OBJID X"
               << "PARENTID X";
    QTest::newRow("duplicate names past the node limit")
        << duplicates << 3000 << "The outline cannot hold more than 3000 nodes" << QStringList{}
        << "Adding Level 1 objects...";
}

void TestAnalyseCommand::failureLeavesStepsDone()
{
    QFETCH(QStringList, theme);
    QFETCH(int, nodeLimit);
    QFETCH(QString, error);
    QFETCH(QStringList, outline);
    QFETCH(QString, phase);
    QTemporaryDir dir;
    ThemeWorkspace workspace;
    workspace.ObjectOutline.SetNodeLimit(nodeLimit);
    // Gives the property outline content of its own, so the check after the failure can tell that
    // the old analysis was left alone.
    FillOutline(workspace.PropertyOutline, {"Earlier", " analysis"});
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    commands.ReadTheme(WriteTheme(dir, theme));
    // Set after reading, so only Analyse could change them. Export starts disabled, which a
    // completed analysis would turn on; finding it still off shows that the last steps were not
    // reached.
    host.buttons[ThemeCommand::ExportOutline] = false;
    host.buttons[ThemeCommand::AddImageEntries] = true;
    try {
        commands.Analyse();
        QFAIL("no error");
    } catch (const EAnalysisError &thrown) {
        QCOMPARE(QString::fromStdString(thrown.what()), error);
    }
    if (!outline.isEmpty())
        QCOMPARE(OutlineOf(workspace.ObjectOutline), outline);
    QCOMPARE(OutlineOf(workspace.PropertyOutline), (QStringList{"Earlier", " analysis"}));
    QVERIFY(!host.IsEnabled(ThemeCommand::Analyse));
    QVERIFY(!host.IsEnabled(ThemeCommand::ExportOutline));
    QVERIFY(host.IsEnabled(ThemeCommand::AddImageEntries));
    // The error leaves Analyse without the cursor being restored or the tree expanded, and the
    // status keeps naming the phase that failed. A caller that catches the error has to expect
    // this state.
    QCOMPARE(host.cursor, CursorShape::Busy);
    QCOMPARE(QString::fromStdString(host.status[0]), phase);
    QCOMPARE(host.expandAllCalls, 0);
}

void TestAnalyseCommand::secondAnalysisReplacesImageEntries()
{
    ThemeWorkspace workspace;
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    commands.ReadTheme(Fixture("worked-example.INI"));
    commands.Analyse();
    commands.AddImageEntries();
    QCOMPARE(workspace.PropertyOutline.NodeCount(), 5);
    commands.ReadTheme(Fixture("worked-example.INI"));
    // Reading alone leaves the five nodes of the previous property outline in place: the root, two
    // objects and two images. Only the next Analyse replaces them, which brings the count back to
    // three.
    QCOMPARE(workspace.PropertyOutline.NodeCount(), 5);
    commands.Analyse();
    QCOMPARE(OutlineOf(workspace.PropertyOutline),
             (QStringList{"Theme", " Clock (shows the time)", "  Hand "}));
}

// What the commands look up in a theme's lines is kept between them; a theme read afterwards
// must be looked up in its own lines, in the same workspace.
void TestAnalyseCommand::anotherThemeIsAnalysedFromItsOwnLines()
{
    QTemporaryDir first, second;
    ThemeWorkspace workspace;
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    commands.ReadTheme(WriteTheme(first, {"OBJECT", "OBJID A", "PARENTID 0", "COMMENTS", "old",
                                          "!COMMENTS", "IMAGEFILE a_old.bmp", "!OBJECT"}));
    commands.Analyse();
    commands.AddImageEntries();
    // A now sits under B, with its OBJID line at index 5 instead of 1. Positions remembered from
    // the first theme would find the wrong lines, and remembered text would give old or a_old.bmp.
    commands.ReadTheme(WriteTheme(second, {"OBJECT", "OBJID B", "PARENTID 0", "!OBJECT", "OBJECT",
                                           "OBJID A", "PARENTID B", "COMMENTS", "new", "!COMMENTS",
                                           "IMAGEFILE a_new.bmp", "!OBJECT"}));
    commands.Analyse();
    commands.AddImageEntries();
    QCOMPARE(OutlineOf(workspace.PropertyOutline),
             (QStringList{"Theme", " B", "  A  (new)", "   IMAGEFILE a_new.bmp"}));
}

// A name of a megabyte stays where the theme holds it: in the outlines and the level names
// as views of the file, never copied whole, so a budget far below its size suffices.
void TestAnalyseCommand::longNameIsHeldOnce()
{
    QTemporaryDir dir;
    ThemeWorkspace workspace;
    // The limit is 262,144 bytes and the name has 1,048,576, four times as many. A single copy
    // charged to this budget would exceed it, and the bytes of the file itself must not be
    // charged.
    workspace.Memory.SetLimit(256 * 1024);
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    const QString name(1 << 20, QLatin1Char('N'));
    commands.ReadTheme(WriteTheme(dir, {"OBJECT", "OBJID " + name, "PARENTID 0", "COMMENTS",
                                        "!COMMENTS", "IMAGEFILE n.bmp", "!OBJECT"}));
    commands.Analyse();
    commands.AddImageEntries();

    const std::string &bytes = *workspace.ThemeBytes();
    // True only if the whole view lies between the first and last byte of the theme as read; equal
    // text held elsewhere does not count.
    const auto inFile = [&bytes](std::string_view text) {
        return text.data() >= bytes.data() &&
               text.data() + text.size() <= bytes.data() + bytes.size();
    };
    // Node 0 is the root, so node 1 is the long-named object.
    const std::string_view node =
        workspace.ObjectOutline.NodeText(workspace.ObjectOutline.NodeAt(1));
    QCOMPARE(node.size(), size_t(1 << 20));
    QVERIFY(inFile(node));
    QCOMPARE(workspace.LevelNames.Count(), 1);
    QVERIFY(inFile(workspace.LevelNames.At(0)));
    // The outline text shows the first 255 characters only, although the object's node was found
    // above to hold the full length.
    QCOMPARE(OutlineOf(workspace.PropertyOutline),
             (QStringList{"Theme", " " + name.left(255), "  IMAGEFILE n.bmp"}));
}

QTEST_APPLESS_MAIN(TestAnalyseCommand)
#include "tst_analysecommand.moc"
