// Theme files that are hostile by accident or on purpose, through the commands the window
// runs: each ends with the specified result or with an error that names the cause, in a
// few seconds, and leaves nothing half done that the next command would trip over.
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/text/AnalysisErrors.h"
#include "support/LiteralAnalysis.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"
#include "support/ThemeSnippets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vl;

namespace {

std::string Object(const std::string &name, const std::string &parent)
{
    return ThemeObject(QByteArray::fromStdString(name), QByteArray::fromStdString(parent))
        .toStdString();
}

// A workspace whose export goes into a folder of the test's own.
struct Session
{
    explicit Session(const QTemporaryDir &dir)
    {
        workspace.ExportPath = dir.filePath("export.txt").toStdString();
        workspace.ExportFolder = dir.path().toStdString();
    }
    ThemeWorkspace workspace;
    RecordingHost host;
    ThemeCommands commands{workspace, host};
};

} // namespace

class TestHostileThemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void binaryFileKeepsEveryByte();
    void singleHugeLine_data();
    void singleHugeLine();
    void deepChainsNeedNoRecursion();
    void cyclesAndSelfParentsEnd_data();
    void cyclesAndSelfParentsEnd();
    void combinatorialGrowthStopsAtTheLimit();

private:
    std::string Write(const QString &name, const std::string &bytes);
    QTemporaryDir dir_;
};

std::string TestHostileThemes::Write(const QString &name, const std::string &bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        qFatal("cannot write %s", qPrintable(path));
    return path.toStdString();
}

void TestHostileThemes::binaryFileKeepsEveryByte()
{
    // Every byte value but CR and the end-of-text mark, NULs included, around the keywords.
    std::string noise;
    for (int i = 0; i < 256 * 64; ++i) {
        const char c = char((i * 131 + 7) % 256);
        if (c != 13 && c != 26)
            noise += c;
    }
    noise += 'Z';
    const std::string name = std::string("Bin") + '\0' + '\xff' + noise;
    const std::string identifier = "OBJID " + name;
    const std::string parent = "PARENTID 0";
    std::string bytes = noise + "\r\nOBJECT\r\n" + identifier + "\r\n" + parent + "\r\n";
    bytes += "IMAGEFILE " + noise + "\r\n!OBJECT\r\n" + noise + '\x1a' + "OBJID after the end\r\n";
    Session s(dir_);
    s.commands.ReadTheme(Write("binary.INI", bytes));
    QCOMPARE(
        s.workspace.ThemeLines.Lines(),
        (std::vector<std::string>{"OBJECT", identifier, parent, "IMAGEFILE " + noise, "!OBJECT"}));
    s.commands.Analyse();
    s.commands.AddImageEntries();
    s.commands.ExportOutline();
    const std::vector<std::string> outline = OutlineLines(s.workspace.ObjectOutline);
    QCOMPARE(outline.size(), size_t(2));
    QVERIFY(outline[1] == " " + name);
    QCOMPARE(ReadFileBytes(s.workspace.ExportPath).toStdString(),
             OutlineBytes(s.workspace.ObjectOutline));
}

void TestHostileThemes::singleHugeLine_data()
{
    QTest::addColumn<bool>("identifier"); // the line names an object, or holds no keyword
    QTest::newRow("as an object's identifier") << true;
    QTest::newRow("without keyword or line end") << false;
}

void TestHostileThemes::singleHugeLine()
{
    QFETCH(bool, identifier);
    const std::string name(50 * 1024 * 1024, 'n');
    const std::string bytes = identifier ? Object(name, "0") : name;
    const std::string path = Write("huge-line.INI", bytes);
    QElapsedTimer timer;
    timer.start();
    Session s(dir_);
    s.commands.ReadTheme(path);
    s.commands.Analyse();
    s.commands.AddImageEntries();
    s.commands.ExportOutline();
    qInfo("50 MB line: read, analysed and exported in %lld ms", timer.elapsed());
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(s.host.status[0], std::string("Analysis Exported To File!"));
    const OutlineTree &tree = s.workspace.ObjectOutline;
    if (!identifier) {
        QCOMPARE(s.workspace.ThemeLines.Count(), 0);
        QCOMPARE(OutlineLines(tree), std::vector<std::string>{"Theme"});
        return;
    }
    QCOMPARE(tree.NodeCount(), 2);
    QVERIFY(tree.NodeText(tree.NodeAt(1)) == name);
    // The copy keeps what a tree item holds; the export keeps the whole line.
    QCOMPARE(s.workspace.PropertyOutline.NodeText(s.workspace.PropertyOutline.NodeAt(1)).size(),
             size_t(255));
    QVERIFY(ReadFileBytes(s.workspace.ExportPath).toStdString() == "Theme\r\n " + name + "\r\n");
}

void TestHostileThemes::deepChainsNeedNoRecursion()
{
    // Two chains of 50,000 under two top-level objects: 50,000 levels, and the stop rule
    // does not end the builder early.
    const int depth = 50'000;
    std::string bytes;
    for (const char *chain : {"A", "B"}) {
        for (int level = 0; level < depth; ++level)
            bytes += Object(chain + std::to_string(level),
                            level == 0 ? "0" : chain + std::to_string(level - 1));
    }
    const std::string path = Write("deep.INI", bytes);
    QElapsedTimer timer;
    timer.start();
    Session s(dir_);
    s.commands.ReadTheme(path);
    s.commands.Analyse();
    const qint64 analyseMs = timer.restart();
    s.commands.AddImageEntries();
    // The export is about 2.5 GB: written only where the disk has room for it.
    const bool roomToExport = QStorageInfo(dir_.path()).bytesAvailable() > 5'000'000'000LL;
    if (roomToExport)
        s.commands.ExportOutline();
    qInfo("two chains of %d: analysed in %lld ms, exported in %lld ms", depth, analyseMs,
          timer.elapsed());

    const OutlineTree &tree = s.workspace.ObjectOutline;
    QCOMPARE(tree.NodeCount(), 2 * depth + 1);
    QCOMPARE(tree.NodeLevel(tree.NodeAt(depth)), depth);
    QCOMPARE(tree.NodeText(tree.NodeAt(depth)), "A" + std::to_string(depth - 1) + " ");
    QCOMPARE(s.workspace.PropertyOutline.NodeCount(), 2 * depth + 1);
    if (!roomToExport)
        QSKIP("Less than 5 GB free: the deep outline's export was not written");
    // One blank of indent per level: the export is the sum of the levels, about 2.5 GB.
    qint64 expected = 0;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const OutlineNode *node = tree.NodeAt(i);
        expected += node->Level() + qint64(node->Text().size()) + 2;
    }
    QCOMPARE(QFileInfo(QString::fromStdString(s.workspace.ExportPath)).size(), expected);
    QFile::remove(QString::fromStdString(s.workspace.ExportPath));
}

void TestHostileThemes::cyclesAndSelfParentsEnd_data()
{
    QTest::addColumn<std::string>("theme");
    const std::string placed = Object("Top", "0") + Object("Other", "0") + Object("Kid", "Top");
    QTest::newRow("self-parent") << placed + Object("Self", "Self");
    QTest::newRow("two objects naming each other")
        << placed + Object("Ping", "Pong") + Object("Pong", "Ping");
    QTest::newRow("cycle of three")
        << placed + Object("C1", "C3") + Object("C2", "C1") + Object("C3", "C2");
    QTest::newRow("self-parent bearing a placed name") << placed + Object("Kid", "Kid");
    QTest::newRow("cycle through a placed object")
        << placed + Object("Top", "Loop") + Object("Loop", "Top");
    QTest::newRow("duplicated name at two levels")
        << placed + Object("Top", "0") + Object("Top", "Kid") + Object("Deep", "Top");
}

void TestHostileThemes::cyclesAndSelfParentsEnd()
{
    QFETCH(std::string, theme);
    const std::string path = Write("cycle.INI", theme);
    // What the rules give, worked out the plain way.
    ThemeWorkspace literal;
    RecordingHost literalHost;
    ThemeCommands(literal, literalHost).ReadTheme(path);
    LiteralAnalysis(literal, literalHost).AnalyseClick();

    QElapsedTimer timer;
    timer.start();
    Session s(dir_);
    s.commands.ReadTheme(path);
    s.commands.Analyse();
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(OutlineLines(s.workspace.ObjectOutline), OutlineLines(literal.ObjectOutline));
    QCOMPARE(s.host.status[0], std::string("Search Completed!"));
    QVERIFY(s.host.IsEnabled(ThemeCommand::ExportOutline));
}

void TestHostileThemes::combinatorialGrowthStopsAtTheLimit()
{
    // 1,000 top-level objects named X and 1,000 objects whose parent is X: the rules would
    // build hundreds of millions of nodes.
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += Object("X", "0");
    for (int i = 0; i < 1000; ++i)
        bytes += Object("Y" + std::to_string(i), "X");
    const std::string path = Write("combinatorial.INI", bytes);
    Session s(dir_);
    s.commands.ReadTheme(Write("small.INI", Object("Earlier", "0")));
    s.commands.Analyse();
    s.commands.ReadTheme(path);
    s.workspace.Memory.SetLimit(128 << 20);
    QElapsedTimer timer;
    timer.start();
    try {
        s.commands.Analyse();
        QFAIL("no error");
    } catch (const EOutlineLimit &error) {
        QVERIFY2(std::string(error.what())
                     .starts_with("The outline needs more than its memory budget of 128 MB; "
                                  "start vlanalyse with a larger --max-memory SIZE"),
                 error.what());
    }
    qInfo("combinatorial outline stopped at the limit after %lld ms", timer.elapsed());
    QVERIFY(timer.elapsed() < 5000);
    // The first level pass could not fit, so it ended before it appended a node: the outline
    // holds the top-level objects, and the panels and the cursor are as the pass left them.
    QVERIFY(s.workspace.Memory.Used() <= s.workspace.Memory.Limit());
    QCOMPARE(s.workspace.ObjectOutline.NodeCount(), 1 + 1000);
    QCOMPARE(s.host.status[0], std::string("Adding Level 1 objects..."));
    QCOMPARE(s.host.status[1], std::string("Adding Child Objects..."));
    QCOMPARE(s.host.cursor, CursorShape::Busy);
    // The right-hand tree keeps the earlier analysis.
    QCOMPARE(OutlineLines(s.workspace.PropertyOutline),
             (std::vector<std::string>{"Theme", " Earlier"}));

    // The next theme analyses as usual.
    s.commands.ReadTheme(Write("next.INI", Object("Next", "0")));
    s.commands.Analyse();
    QCOMPARE(OutlineLines(s.workspace.ObjectOutline), (std::vector<std::string>{"Theme", " Next"}));
}

QTEST_MAIN(TestHostileThemes)
#include "tst_hostilethemes.moc"
