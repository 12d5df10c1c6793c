/*
 * Checks reading a theme file at two levels: the text reader that splits bytes into lines, and the
 * read command that filters those lines into a workspace. Data rows name a fixture with both
 * expected results, so a failure shows whether splitting or filtering went wrong. The other tests
 * fill a workspace with leftovers of an earlier analysis, run the command and compare what was
 * cleared, what was kept and what the recording host was told, for a good file and for paths that
 * cannot be read.
 */
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/ThemeTextFile.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"
#include "support/WorkspaceText.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vl;

namespace {

std::string Fixture(const char *name)
{
    return fixturePath(QStringLiteral("core/") + QLatin1String(name)).toStdString();
}

// A workspace as an earlier analysis leaves it.
void FillAsAnalysed(ThemeWorkspace &workspace)
{
    // These leftovers are all non-empty, so a test that later finds a list empty knows the read
    // cleared it.
    SetLines(workspace.ThemeLines, {"old"});
    SetLines(workspace.ParentLines, {"A has parent  0"});
    SetLines(workspace.LevelNames, {"A"});
    // The entries go below node 0, which the outline already has. Leading blanks give the depth,
    // so C lies under B, B under A, and D is a sibling of A.
    FillOutline(workspace.ObjectOutline, {"A", " B", "  C", "D"},
                workspace.ObjectOutline.NodeAt(0));
    FillOutline(workspace.PropertyOutline, {"Theme", " A"});
}

} // namespace

class TestThemeFileReader : public QObject
{
    Q_OBJECT

private slots:
    void lineRuleAndKeywordTests_data();
    void lineRuleAndKeywordTests();
    void readerClearsAndEnablesAnalyse();
    void unreadableFileEndsTheRead_data();
    void unreadableFileEndsTheRead();
};

void TestThemeFileReader::lineRuleAndKeywordTests_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("empty file") << "empty.INI" << QStringList{} << QStringList{};
    // Only CR or CR LF ends a line here. A bare LF stays in the text, as in the line holding
    // IMAGEFILE four, and the empty line is read but not kept.
    QTest::newRow("CR LF, lone CR, empty line, LF inside, no last line end")
        << "line-ends.INI" << QStringList{"OBJECT one", "OBJID two",          "PARENTID three",
                                          "",           "\nIMAGEFILE four\n", "IMAGEFILE last"}
        << QStringList{"OBJECT one", "OBJID two", "PARENTID three", "\nIMAGEFILE four\n",
                       "IMAGEFILE last"};
    const QString loneLf = "OBJECT\nOBJID X\nPARENTID 0\nIMAGEFILE x.bmp\n!OBJECT\n";
    // Without a CR the five rows of text are never split. The filter looks for keywords anywhere
    // in the line, so the whole text is stored four times, not cut into parts.
    QTest::newRow("lone LF makes one line, kept once per test")
        << "lone-lf.INI" << QStringList{loneLf} << QStringList{loneLf, loneLf, loneLf, loneLf};
    QTest::newRow("code 26 ends the text")
        << "end-of-text.INI" << QStringList{"OBJID A", "PARENTID 0"}
        << QStringList{"OBJID A", "PARENTID 0"};
    // The text before code 26 still counts as a line, so the cut-off IMAGEFILE line is delivered
    // last.
    QTest::newRow("code 26 inside a line")
        << "end-of-text-mid-line.INI" << QStringList{"OBJID A", "PARENTID 0", "IMAGEFILE a.bmp"}
        << QStringList{"OBJID A", "PARENTID 0", "IMAGEFILE a.bmp"};
    // Keywords are case-sensitive and match inside a line. Within a comment block each line is
    // kept, and one that also holds a keyword is kept again, hence IMAGEFILE mentioned twice. The
    // two !COMMENTS lines give three copies. The stray one makes the line after it kept, until the
    // next line with COMMENTS, which is itself dropped.
    QTest::newRow("keywords, comment blocks, stray close") << "keywords.INI"
                                                           << QStringList{"object lower",
                                                                          "objid lower",
                                                                          "x OBJID inside y",
                                                                          "COMMENTS",
                                                                          "first",
                                                                          "",
                                                                          "  IMAGEFILE mentioned  ",
                                                                          "!COMMENTS",
                                                                          "not kept",
                                                                          "!COMMENTS",
                                                                          "kept after stray close",
                                                                          "the COMMENTS again",
                                                                          "not kept either"}
                                                           << QStringList{"x OBJID inside y",
                                                                          "COMMENTS",
                                                                          "first",
                                                                          "",
                                                                          "  IMAGEFILE mentioned  ",
                                                                          "  IMAGEFILE mentioned  ",
                                                                          "!COMMENTS",
                                                                          "!COMMENTS",
                                                                          "!COMMENTS",
                                                                          "kept after stray close"};
}

void TestThemeFileReader::lineRuleAndKeywordTests()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, kept);
    const std::string path = Fixture(fixture.toLatin1().constData());

    ThemeTextFile file(path);
    std::vector<std::string> read;
    // A view does not own its characters, so each line is copied into a string before the next
    // read.
    std::string_view line;
    while (file.ReadLine(line))
        read.emplace_back(line);
    QCOMPARE(QLines(read), lines);

    // The same file is read again from the start, now through the command, to compare what the
    // filter stores.
    ThemeWorkspace workspace;
    RecordingHost host;
    ThemeCommands(workspace, host).ReadTheme(path);
    QCOMPARE(LinesOf(workspace.ThemeLines), kept);
}

void TestThemeFileReader::readerClearsAndEnablesAnalyse()
{
    ThemeWorkspace workspace;
    FillAsAnalysed(workspace);
    RecordingHost host;
    // Set beforehand, so the check below shows that a read leaves an enabled export alone.
    host.buttons[ThemeCommand::ExportOutline] = true;
    ThemeCommands(workspace, host).ReadTheme(Fixture("worked-example.INI"));

    // Had the reader appended to the earlier lines, the leftover line would be counted as well.
    QCOMPARE(workspace.ThemeLines.Count(), 13);
    QCOMPARE(workspace.ParentLines.Count(), 0);
    QCOMPARE(workspace.LevelNames.Count(), 0);
    QCOMPARE(OutlineOf(workspace.ObjectOutline), QStringList{"Theme"});
    // Unlike the object outline, which falls back to its root, the property outline survives a
    // read with its earlier content.
    QCOMPARE(OutlineOf(workspace.PropertyOutline), (QStringList{"Theme", " A"}));
    QVERIFY(host.IsEnabled(ThemeCommand::Analyse));
    QVERIFY(host.IsEnabled(ThemeCommand::ExportOutline));
    // The history keeps each text a status panel was given, in order, so a skipped or repeated
    // message fails even if the last one is right.
    QCOMPARE(host.statusHistory[0],
             (std::vector<std::string>{"Reading Theme File...", "Theme File Read!"}));
    QVERIFY(host.statusHistory[1].empty());
    QCOMPARE(host.cursorHistory, (std::vector<CursorShape>{CursorShape::Busy, CursorShape::Arrow}));
    QCOMPARE(host.processEventsCalls, 0);
}

void TestThemeFileReader::unreadableFileEndsTheRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << fixturePath("core/no-such-theme.INI");
    // A folder exists, so a test for existence alone would let it through; it has to fail with the
    // same error as a missing file.
    QTest::newRow("a folder") << fixturePath("core");
}

void TestThemeFileReader::unreadableFileEndsTheRead()
{
    QFETCH(QString, path);
    ThemeWorkspace workspace;
    FillAsAnalysed(workspace);
    RecordingHost host;
    try {
        ThemeCommands(workspace, host).ReadTheme(path.toStdString());
        // Reached only if the read returns normally; an exception of another type leaves the test
        // function and fails it too.
        QFAIL("no error");
    } catch (const EFileError &error) {
        QVERIFY(QString::fromStdString(error.what()).contains(path));
    }
    // The old content is gone although nothing could be read, so clearing comes before the failure
    // and is not undone by it.
    QCOMPARE(workspace.ThemeLines.Count(), 0);
    QCOMPARE(OutlineOf(workspace.ObjectOutline), QStringList{"Theme"});
    QCOMPARE(workspace.ParentLines.Count(), 0);
    // Looks for an entry, not for its value: a failed read must not have touched the Analyse
    // button at all.
    QVERIFY(!host.buttons.count(ThemeCommand::Analyse));
    // The error leaves the first message and the busy cursor in place; putting them back is not
    // done by the read itself.
    QCOMPARE(host.status[0], std::string("Reading Theme File..."));
    QCOMPARE(host.cursor, CursorShape::Busy);
}

QTEST_APPLESS_MAIN(TestThemeFileReader)
#include "tst_themefilereader.moc"
