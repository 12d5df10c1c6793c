#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/index/ThemeLineIndex.h"
#include "core/outline/MemoryBudget.h"
#include "core/text/AnalysisErrors.h"
#include "support/OutlineText.h"
#include "support/ThemeGenerator.h"

#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace vl;

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

// Fails the test unless call throws EOutlineLimit naming the budget and how to raise it.
template <typename Call> void ExpectBudgetError(Call call, const char *budgetText)
{
    try {
        call();
        QFAIL("no error");
    } catch (const EOutlineLimit &error) {
        const QByteArray text = error.what();
        QVERIFY2(text.contains(QByteArray("memory budget of ") + budgetText), text);
        QVERIFY2(text.contains("--max-memory"), text);
    }
}

// The sanitizers reserve far more address space than any limit set here leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs check in a child process whose resource is limited to what it uses now and room
// bytes more; true when check returns true there.
bool InLimitedChild(int resource, std::size_t room, const std::function<bool()> &check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
        FILE *statm = std::fopen("/proc/self/statm", "re");
        if (!statm || std::fscanf(statm, "%ld %ld %ld %ld %ld %ld", &size, &resident, &shared,
                                  &text, &library, &data) != 6)
            ::_exit(2);
        std::fclose(statm);
        const long inUse = (resource == RLIMIT_AS ? size : data) * ::sysconf(_SC_PAGE_SIZE);
        const rlimit limit = {inUse + room, inUse + room};
        if (::setrlimit(resource, &limit) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

class TestMemoryBudget : public QObject
{
    Q_OBJECT

private slots:
    void parsesSizes_data();
    void parsesSizes();
    void sizeTexts_data();
    void sizeTexts();
    void defaultIsAShareOfTheMachine();
    void treesOfAWorkspaceShareTheBudget();
    void freedNodesAndTextsGiveBack();
    void copyIsChargedWhole();
    void defaultKeepsWithinProcessLimits_data();
    void defaultKeepsWithinProcessLimits();
    void failedAllocationIsTheBudgetError();
    void listsAndIndexesAreCharged();
    void themeLinesPastTheBudget();
};

void TestMemoryBudget::parsesSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qulonglong>("bytes"); // 0: refused
    QTest::newRow("megabytes") << "512M" << qulonglong(512 * kMegabyte);
    QTest::newRow("gigabytes") << "4G" << qulonglong(4096 * kMegabyte);
    QTest::newRow("lower case, fraction") << "1.5g" << qulonglong(1536 * kMegabyte);
    QTest::newRow("KiB") << "800KiB" << qulonglong(800 * 1024);
    QTest::newRow("MB") << "2MB" << qulonglong(2 * kMegabyte);
    QTest::newRow("terabytes") << "2T" << qulonglong(2ULL << 40);
    QTest::newRow("bytes") << "65536" << qulonglong(65536);
    QTest::newRow("zero") << "0" << qulonglong(0);
    QTest::newRow("empty") << "" << qulonglong(0);
    QTest::newRow("words") << "lots" << qulonglong(0);
    QTest::newRow("unknown unit") << "12X" << qulonglong(0);
    QTest::newRow("negative") << "-1G" << qulonglong(0);
    QTest::newRow("two points") << "1.2.3M" << qulonglong(0);
    QTest::newRow("blank inside") << "4 G" << qulonglong(0);
    QTest::newRow("too large") << "99999999999T" << qulonglong(0);
}

void TestMemoryBudget::parsesSizes()
{
    QFETCH(QString, text);
    QFETCH(qulonglong, bytes);
    const std::optional<std::size_t> parsed = ParseMemorySize(text.toStdString());
    QCOMPARE(parsed.value_or(0), bytes);
}

void TestMemoryBudget::sizeTexts_data()
{
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qulonglong(100) << "100 bytes";
    QTest::newRow("kilobytes") << qulonglong(64 * 1024) << "64 KB";
    QTest::newRow("megabytes") << qulonglong(512 * kMegabyte) << "512 MB";
    QTest::newRow("gigabytes") << qulonglong(6000 * kMegabyte) << "5.9 GB";
}

void TestMemoryBudget::sizeTexts()
{
    QFETCH(qulonglong, bytes);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(MemorySizeText(bytes)), text);
}

void TestMemoryBudget::defaultIsAShareOfTheMachine()
{
    const MemoryBudget budget;
    QCOMPARE(budget.Limit(), MemoryBudget::DefaultLimit());
    QVERIFY(budget.Limit() >= 64 * kMegabyte);
    QCOMPARE(OutlineTree().Budget().Limit(), MemoryBudget::DefaultLimit());
}

// What one tree takes is not there for the other: the analysis as a whole stays within it.
void TestMemoryBudget::treesOfAWorkspaceShareTheBudget()
{
    ThemeWorkspace workspace;
    workspace.Memory.SetLimit(64 * 1024);
    const std::size_t theme = workspace.Memory.Used();
    QVERIFY(theme > 0);
    OutlineNode *root = workspace.ObjectOutline.NodeAt(0);
    ExpectBudgetError(
        [&] {
            while (true)
                workspace.ObjectOutline.AppendChild(root, "child");
        },
        "64 KB");
    const int nodes = workspace.ObjectOutline.NodeCount();
    QVERIFY(workspace.Memory.Used() <= workspace.Memory.Limit());
    ExpectBudgetError([&] { workspace.PropertyOutline.AppendChild(nullptr, "more"); }, "64 KB");
    QCOMPARE(workspace.PropertyOutline.NodeCount(), 0);
    // A text that grows is charged as well; one that shrinks gives back.
    OutlineNode *last = workspace.ObjectOutline.NodeAt(nodes - 1);
    ExpectBudgetError([&] { workspace.ObjectOutline.SetNodeText(last, std::string(4096, 'x')); },
                      "64 KB");
    QCOMPARE(last->Text(), std::string("child"));
    workspace.ObjectOutline.SetNodeText(last, "c");
    workspace.ObjectOutline.DeleteNode(last);
    workspace.PropertyOutline.AppendChild(nullptr, "fits");

    workspace.ObjectOutline.DeleteChildren(root);
    workspace.PropertyOutline.Clear();
    QCOMPARE(workspace.Memory.Used(), theme);
}

void TestMemoryBudget::freedNodesAndTextsGiveBack()
{
    MemoryBudget budget(kMegabyte);
    {
        OutlineTree tree;
        tree.UseMemoryBudget(budget);
        FillOutline(tree, {"Theme", " A", "  long text of a node", " B"});
        QCOMPARE(budget.Used(), 4 * OutlineTree::kNodeBytes + 5 + 1 + 19 + 1);
        tree.DeleteNode(tree.NodeAt(1));
        QCOMPARE(budget.Used(), 2 * OutlineTree::kNodeBytes + 5 + 1);
        // Moved to a budget of its own, the tree takes what it holds along.
        MemoryBudget other(kMegabyte);
        tree.UseMemoryBudget(other);
        QCOMPARE(budget.Used(), std::size_t(0));
        QCOMPARE(other.Used(), 2 * OutlineTree::kNodeBytes + 5 + 1);
        tree.UseMemoryBudget(budget);
    }
    QCOMPARE(budget.Used(), std::size_t(0));
}

// The copy is refused before anything changes: the target keeps its nodes.
void TestMemoryBudget::copyIsChargedWhole()
{
    MemoryBudget budget(16 * OutlineTree::kNodeBytes);
    OutlineTree source, target;
    source.UseMemoryBudget(budget);
    target.UseMemoryBudget(budget);
    FillOutline(target, {"Earlier"});
    FillOutline(source, {"Theme", " A", " B", " C", " D", " E", " F", " G", " H"});
    ExpectBudgetError([&] { target.CopyNodesFrom(source); }, "");
    QCOMPARE(OutlineOf(target), QStringList{"Earlier"});
    source.DeleteNode(source.NodeAt(8));
    source.DeleteNode(source.NodeAt(7));
    target.CopyNodesFrom(source);
    QCOMPARE(target.NodeCount(), 7);
    QCOMPARE(budget.Used(), 14 * OutlineTree::kNodeBytes + 2 * (5 + 6));
}

void TestMemoryBudget::defaultKeepsWithinProcessLimits_data()
{
    QTest::addColumn<int>("resource");
    QTest::newRow("address space") << int(RLIMIT_AS);
    QTest::newRow("data") << int(RLIMIT_DATA);
}

// Under a process limit the default budget is what the limit leaves, less a margin, so that
// the analysis ends with the budget's error and not with a failed allocation; a budget set
// by hand is kept.
void TestMemoryBudget::defaultKeepsWithinProcessLimits()
{
    if (kSanitized)
        QSKIP("the sanitizers need more address space than the limit leaves");
    QFETCH(int, resource);
    constexpr std::size_t kRoom = 512 * kMegabyte;
    QVERIFY(InLimitedChild(resource, kRoom, [] {
        MemoryBudget budget;
        MemoryBudget set(4096 * kMegabyte);
        set.LeaveRoom();
        return MemoryBudget::DefaultLimit() <= kRoom - 64 * kMegabyte &&
               MemoryBudget::DefaultLimit() >= 16 * kMegabyte &&
               budget.Limit() == MemoryBudget::DefaultLimit() && budget.IsDefault() &&
               set.Limit() == 4096 * kMegabyte;
    }));
}

// An allocation that fails while a tree grows gives back what the tree charged for it, and a
// command that meets it ends with the budget's error, not another.
void TestMemoryBudget::failedAllocationIsTheBudgetError()
{
    MemoryBudget budget(kMegabyte);
    ExpectBudgetError([&] { WithinBudget(budget, [] { throw std::bad_alloc(); }); }, "1 MB");
    QCOMPARE(budget.Used(), std::size_t(0));
    if (kSanitized)
        QSKIP("the sanitizers need more address space than the limit leaves");
    QVERIFY(InLimitedChild(RLIMIT_AS, 64 * kMegabyte, [] {
        MemoryBudget roomy(1ULL << 40);
        OutlineTree tree;
        tree.UseMemoryBudget(roomy);
        tree.SetNodeLimit(1 << 30);
        try {
            for (;;)
                tree.AppendChild(nullptr, "node");
        } catch (const std::bad_alloc &) {
        }
        const std::size_t held =
            static_cast<std::size_t>(tree.NodeCount()) * (OutlineTree::kNodeBytes + 4);
        return tree.NodeCount() > 1000 && roomy.Used() == held;
    }));
}

// The theme's lines, the parent lines, the level names and the line index are charged to
// the workspace's budget and give back what they took.
void TestMemoryBudget::listsAndIndexesAreCharged()
{
    ThemeWorkspace workspace;
    workspace.Memory.SetLimit(64 * kMegabyte);
    const std::size_t empty = workspace.Memory.Used();
    QuietHost host;
    ThemeCommands commands(workspace, host);
    ThemeShape shape;
    shape.objects = 2000;
    auto bytes = std::make_shared<const std::string>(ThemeGenerator(shape).Generate());
    commands.ReadTheme("theme.INI", nullptr, bytes);
    const std::size_t read = workspace.Memory.Used();
    QVERIFY(read >= empty + workspace.ThemeLines.Count() * sizeof(std::string_view));
    workspace.LineIndex();
    const std::size_t indexed = workspace.Memory.Used();
    QVERIFY(indexed > read + workspace.ThemeLines.Count());
    commands.ScanParents();
    QVERIFY(workspace.Memory.Used() > indexed);
    workspace.ReleaseLineIndex();
    workspace.ParentLines.Clear();
    QCOMPARE(workspace.Memory.Used(), read);
    workspace.ThemeLines.Clear();
    QCOMPARE(workspace.Memory.Used(), empty);
}

// A theme whose lines alone pass the budget ends while it is read, with the budget's error.
void TestMemoryBudget::themeLinesPastTheBudget()
{
    ThemeWorkspace workspace;
    workspace.Memory.SetLimit(256 * 1024);
    QuietHost host;
    ThemeCommands commands(workspace, host);
    ThemeShape shape;
    shape.objects = 20000;
    auto bytes = std::make_shared<const std::string>(ThemeGenerator(shape).Generate());
    ExpectBudgetError([&] { commands.ReadTheme("theme.INI", nullptr, bytes); }, "256 KB");
    QVERIFY(workspace.Memory.Used() <= workspace.Memory.Limit());
}

QTEST_APPLESS_MAIN(TestMemoryBudget)
#include "tst_memorybudget.moc"
