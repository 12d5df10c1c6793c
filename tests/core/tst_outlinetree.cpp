/*
 * Checks how an outline tree keeps its shape, positions and texts through adding, deleting,
 * sorting, copying and saving. Outlines are written as lists of lines whose leading blanks give
 * the level; FillOutline builds a tree from such a list and OutlineOf turns the tree back into
 * one, so a whole result is compared at once. Several tests call NodeAt before a change, so that
 * the position index already exists and stale entries in it would show afterwards. The save tests
 * also use signals and file size limits of POSIX systems.
 */
#include "core/outline/AlphabeticalOrder.h"
#include "core/outline/OutlineFile.h"
#include "core/outline/OutlineTree.h"
#include "core/text/AnalysisErrors.h"
#include "support/OutlineText.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace vl;

namespace {

// Records the observer calls as short words.
class ObserverLog : public OutlineObserver
{
public:
    void NodesAboutToBeInserted(OutlineNode *parent, int first, int last) override
    {
        // Both rows are inclusive, so a single node added as the first child of Theme is logged as
        // insert Theme 0-0.
        log << QStringLiteral("insert %1 %2-%3").arg(Name(parent)).arg(first).arg(last);
    }
    void NodesInserted() override { log << "inserted"; }
    void NodesAboutToBeRemoved(OutlineNode *parent, int first, int last) override
    {
        log << QStringLiteral("remove %1 %2-%3").arg(Name(parent)).arg(first).arg(last);
    }
    void NodesRemoved() override { log << "removed"; }
    // The name is read when the call arrives, so the log shows the new text if the tree tells its
    // observer after the change, as the test expects.
    void NodeTextChanged(OutlineNode *node) override { log << "text " + Name(node); }
    void TreeAboutToBeReset() override { log << "reset"; }
    void TreeReset() override { log << "was reset"; }

    static QString Name(OutlineNode *node)
    {
        // A null parent stands for the top level, which has no node of its own.
        return node ? QString::fromStdString(std::string(node->Text())) : QStringLiteral("top");
    }
    QStringList log;
};

} // namespace

class TestOutlineTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each of its rows, also after a failed one.
    // The sorting test changes the default locale of the whole process, which must not reach the
    // tests behind it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void positionsAndLevels_data();
    void positionsAndLevels();
    void nodeAtOutsideFails_data();
    void nodeAtOutsideFails();
    void deleteRemovesWholeSubtree_data();
    void deleteRemovesWholeSubtree();
    void prependPutsNewestFirst();
    void positionsFollowChangesDuringScan();
    void copyReplacesAndCutsLongTexts();
    void sortIsAlphabetical_data();
    void sortIsAlphabetical();
    void sortChildrenUsesCompareHandler();
    void exportFormat_data();
    void exportFormat();
    void failedSaveKeepsPreviousFile();
    void saveIntoMissingFolderFails();
    void nodeLimitStopsGrowth();
    void deepTreeNeedsNoRecursion();
    void observerFollowsChanges();
};

void TestOutlineTree::positionsAndLevels_data()
{
    QTest::addColumn<QStringList>("outline");
    QTest::newRow("root only") << QStringList{"Theme"};
    QTest::newRow("nested") << QStringList{"Theme", " A", "  B", "   C", " D", "  E"};
    QTest::newRow("several top-level") << QStringList{"X", " a", "Y", "Z", " b", "  c"};
}

void TestOutlineTree::positionsAndLevels()
{
    QFETCH(QStringList, outline);
    OutlineTree tree;
    FillOutline(tree, outline);
    QCOMPARE(tree.NodeCount(), outline.size());
    for (int i = 0; i < outline.size(); ++i) {
        const QString line = outline[i];
        // The level is the number of blanks cut off: for "  B" it is 3 - 1 = 2. Trimming takes
        // blanks at both ends, so the lines must not end in one.
        const int level = int(line.size() - line.trimmed().size());
        OutlineNode *node = tree.NodeAt(i);
        QCOMPARE(QString::fromStdString(std::string(tree.NodeText(node))), line.trimmed());
        QCOMPARE(tree.NodeLevel(node), level);
    }
    QCOMPARE(OutlineOf(tree), outline);
}

void TestOutlineTree::nodeAtOutsideFails_data()
{
    QTest::addColumn<int>("position");
    // The tree has three nodes, so 0 to 2 are valid and 3 is the first position past the end.
    QTest::newRow("below zero") << -1;
    QTest::newRow("equal to count") << 3;
    QTest::newRow("far past") << 1000;
}

void TestOutlineTree::nodeAtOutsideFails()
{
    QFETCH(int, position);
    OutlineTree tree;
    FillOutline(tree, {"Theme", " A", " B"});
    QVERIFY_THROWS_EXCEPTION(ETreeError, tree.NodeAt(position));
    // The macro above checks only the type of the exception; this second call is there to read its
    // message.
    try {
        tree.NodeAt(position);
    } catch (const ETreeError &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("Invalid index"));
    }
}

void TestOutlineTree::deleteRemovesWholeSubtree_data()
{
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("after");
    // The positions are Theme 0, A 1, B 2, C 3, D 4 and E 5. Deleting 1 takes B and C along with A
    // and leaves three nodes.
    const QStringList tree{"Theme", " A", "  B", "   C", " D", "  E"};
    QTest::newRow("subtree of three") << tree << 1 << QStringList{"Theme", " D", "  E"};
    QTest::newRow("leaf") << tree << 3 << QStringList{"Theme", " A", "  B", " D", "  E"};
    QTest::newRow("last") << tree << 5 << QStringList{"Theme", " A", "  B", "   C", " D"};
    QTest::newRow("everything") << tree << 0 << QStringList{};
    QTest::newRow("second top-level")
        << QStringList{"X", "Y", " y", "Z"} << 1 << QStringList{"X", "Z"};
}

void TestOutlineTree::deleteRemovesWholeSubtree()
{
    QFETCH(QStringList, outline);
    QFETCH(int, position);
    QFETCH(QStringList, after);
    OutlineTree tree;
    FillOutline(tree, outline);
    tree.NodeAt(tree.NodeCount() - 1); // index built before the change
    tree.DeleteNode(tree.NodeAt(position));
    QCOMPARE(tree.NodeCount(), after.size());
    QCOMPARE(OutlineOf(tree), after);
    // The nodes behind the gap must have moved up in the index too: after deleting A with its
    // subtree, position 1 has to give D, which was at 4.
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(QString::fromStdString(std::string(tree.NodeAt(i)->Text())), after[i].trimmed());
}

void TestOutlineTree::prependPutsNewestFirst()
{
    OutlineTree tree;
    FillOutline(tree, {"Theme", " A", "  old"});
    tree.PrependChild(tree.NodeAt(1), "first");
    tree.PrependChild(tree.NodeAt(1), "second");
    QCOMPARE(OutlineOf(tree), (QStringList{"Theme", " A", "  second", "  first", "  old"}));
    // Rows count among siblings, positions through the whole outline. The old child started at row
    // 0 and is at row 2 after two nodes were put before it, while its position is 4.
    QCOMPARE(tree.NodeAt(2)->Row(), 0);
    QCOMPARE(tree.NodeAt(4)->Row(), 2);
}

// The index is rebuilt piecewise; compare it with a plain walk after every kind of change.
void TestOutlineTree::positionsFollowChangesDuringScan()
{
    OutlineTree tree;
    tree.AppendChild(nullptr, "root");
    QRandomGenerator random(7);
    for (int step = 0; step < 3000; ++step) {
        const int count = tree.NodeCount();
        // Looks up a random position after each change, so the next change meets an index that may
        // reach only part of the way. The count must be above 0 here, which the rule for deleting
        // below ensures.
        OutlineNode *node = tree.NodeAt(int(random.bounded(count)));
        const std::string text = std::to_string(step);
        switch (random.bounded(6)) {
        case 0:
        case 1:
            tree.AppendChild(node, text);
            break;
        case 2:
            tree.PrependChild(node, text);
            break;
        case 3:
            // Top-level nodes are left alone, so the tree can't become empty, and trees of up to
            // 20 nodes are left to grow.
            if (count > 20 && node->Parent())
                tree.DeleteNode(node);
            break;
        case 4:
            tree.AppendChild(random.bounded(8) == 0 ? nullptr : node, text);
            break;
        default:
            // One time in ten a node goes before all others, which moves every position by one;
            // the other nine times the tree stays as it is.
            if (random.bounded(10) == 0)
                tree.PrependChild(nullptr, text);
            break;
        }
        // The full comparison asks for every position and so completes the index. It is made only
        // at each 97th step and in the last 49, since doing it each time would leave no half-built
        // index for the changes to meet.
        if (step % 97 == 0 || step > 2950) {
            int position = 0;
            for (OutlineNode *walk = tree.FirstNode(); walk; walk = tree.NextNode(walk))
                QCOMPARE(tree.NodeAt(position++), walk);
            QCOMPARE(position, tree.NodeCount());
        } else {
            tree.NodeAt(int(random.bounded(tree.NodeCount())));
        }
    }
}

void TestOutlineTree::copyReplacesAndCutsLongTexts()
{
    OutlineTree source;
    // Copying cuts a text to 255 bytes: 300 becomes 255, while one of exactly 255 stays whole. The
    // source keeps its full text.
    const std::string longText(300, 'x');
    FillOutline(source, {"Theme", " A", "  B", " C"});
    source.SetNodeText(source.NodeAt(2), longText);
    source.SetNodeText(source.NodeAt(3), std::string(255, 'y'));
    OutlineTree copy;
    FillOutline(copy, {"old", " stuff"});
    copy.CopyNodesFrom(source);
    QCOMPARE(copy.NodeCount(), 4);
    QCOMPARE(copy.NodeAt(2)->Text(), std::string(255, 'x'));
    QCOMPARE(copy.NodeAt(3)->Text(), std::string(255, 'y'));
    QCOMPARE(copy.NodeLevel(copy.NodeAt(2)), 2);
    QCOMPARE(copy.NodeAt(1)->Parent(), copy.NodeAt(0));
    QCOMPARE(source.NodeAt(2)->Text(), longText);

    copy.SetNodeLimit(3);
    // The source has 4 nodes and the limit is 3. The copy must be refused before the old nodes are
    // dropped, so the target still has its 4.
    QVERIFY_THROWS_EXCEPTION(EOutlineLimit, copy.CopyNodesFrom(source));
    QCOMPARE(copy.NodeCount(), 4);

    OutlineTree empty;
    copy.CopyNodesFrom(empty);
    QCOMPARE(copy.NodeCount(), 0);
}

void TestOutlineTree::sortIsAlphabetical_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<QStringList>("sorted");
    // The order must not depend on the locale: in a plain comparison of codes Banana (B is 66)
    // would come before apple (a is 97), and the rows expect letter order under C as well.
    for (const QString locale : {"C", "en_US"}) {
        const QByteArray tag = locale.toLatin1();
        QTest::newRow(tag + ": children by letters, not codes")
            << locale << QStringList{"Theme", " Banana", " apple", " Cherry"}
            << QStringList{"Theme", " apple", " Banana", " Cherry"};
        QTest::newRow(tag + ": top level ignores case")
            << locale << QStringList{"b", "A", "c"} << QStringList{"A", "b", "c"};
        QTest::newRow(tag + ": every level, subtrees move along")
            << locale
            << QStringList{"Theme", " zeta", "  b", "  A", " Alpha", "  y", "   q", "   P"}
            << QStringList{"Theme", " Alpha", "  y", "   P", "   q", " zeta", "  A", "  b"};
    }
}

void TestOutlineTree::sortIsAlphabetical()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, outline);
    QFETCH(QStringList, sorted);
    // The locale has to be set before the tree is sorted, as the sorting is what it may influence.
    QLocale::setDefault(QLocale(locale));
    OutlineTree tree;
    FillOutline(tree, outline);
    // Builds the index in the old order, so the loop below would find the old nodes if sorting
    // left it as it was.
    tree.NodeAt(tree.NodeCount() - 1);
    QVERIFY(tree.SortAlphabetically());
    QCOMPARE(OutlineOf(tree), sorted);
    for (int i = 0; i < sorted.size(); ++i)
        QCOMPARE(QString::fromStdString(std::string(tree.NodeAt(i)->Text())), sorted[i].trimmed());
    QVERIFY(AlphabeticalOrder(Qt::CaseInsensitive).Compare("b", "A") > 0);
    QVERIFY(AlphabeticalOrder(Qt::CaseInsensitive).Compare("abc", "ABC") == 0);
    // Telling cases apart does not mean ordering by codes: apple still comes before Banana, and
    // only texts that differ in nothing but case, such as abc and ABC, stop being equal.
    QVERIFY(AlphabeticalOrder(Qt::CaseSensitive).Compare("apple", "Banana") < 0);
    QVERIFY(AlphabeticalOrder(Qt::CaseSensitive).Compare("abc", "ABC") != 0);
}

void TestOutlineTree::sortChildrenUsesCompareHandler()
{
    OutlineTree tree;
    FillOutline(tree, {"Theme", " a", " c", " b", "  z", "  y"});
    // Swapping x and y turns the order round, so a, c, b becomes c, b, a. The two nodes under b
    // move along with it, which puts y at position 4.
    tree.SetCompareHandler([](const OutlineNode &x, const OutlineNode &y) {
        return y.Text().compare(x.Text()); // reverse
    });
    tree.SortChildren(tree.NodeAt(0));
    QCOMPARE(OutlineOf(tree), (QStringList{"Theme", " c", " b", "  z", "  y", " a"}));
    QCOMPARE(tree.NodeAt(4)->Text(), std::string("y"));
}

void TestOutlineTree::exportFormat_data()
{
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<QByteArray>("bytes");
    // Each node is one line: a blank per level, the text, then CR LF. An empty text still gets its
    // blanks and line end.
    QTest::newRow("annotated outline")
        << QStringList{"Theme", " Alpha (note)", "  Beta", " Gamma"}
        << QByteArray("Theme\r\n Alpha (note)\r\n  Beta\r\n Gamma\r\n");
    QTest::newRow("empty tree") << QStringList{} << QByteArray();
    QTest::newRow("empty text at level 2")
        << QStringList{"T", " A", "  "} << QByteArray("T\r\n A\r\n  \r\n");
}

void TestOutlineTree::exportFormat()
{
    QFETCH(QStringList, outline);
    QFETCH(QByteArray, bytes);
    OutlineTree tree;
    FillOutline(tree, outline);
    // A line of blanks alone stands for a node with no text, so the text is set to empty here,
    // whatever was made of the line.
    if (!outline.isEmpty() && outline.last().trimmed().isEmpty())
        tree.SetNodeText(tree.NodeAt(tree.NodeCount() - 1), "");
    QTemporaryDir dir;
    const QString path = dir.filePath("VL Theme Analysis.Txt");
    // The old content is longer than some of the outlines saved over it, so bytes left behind
    // would show in the comparison.
    WriteFileBytes(path, "a longer previous content that must go\r\n");
    SaveOutline(tree, path.toStdString());
    QCOMPARE(ReadFileBytes(path), bytes);
    // One file in the folder means that saving left no helper file beside the result.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestOutlineTree::failedSaveKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    WriteFileBytes(path, "previous\r\n");
    OutlineTree tree;
    tree.AppendChild(nullptr, "Theme");
    // Each child takes 1 + 100 + 2 bytes in the file, so the whole comes to 206,007 bytes, far
    // above the limit of 4096 set below.
    for (int i = 0; i < 2000; ++i)
        tree.AppendChild(tree.NodeAt(0), std::string(100, 'n'));
    // Let the disk run "full" half-way through the write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is only noted here and checked after the limit is restored: a failing QVERIFY
    // returns from the function at once and would leave the small limit in force for the tests
    // that follow.
    bool failed = false;
    try {
        SaveOutline(tree, path.toStdString());
    } catch (const EFileError &error) {
        failed = QByteArray(error.what()) == "Cannot create file " + path.toUtf8();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(failed);
    QCOMPARE(ReadFileBytes(path), QByteArray("previous\r\n"));
    // Hidden files are listed too, so a partly written file with a name that starts with a dot
    // would be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestOutlineTree::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    OutlineTree tree;
    tree.AppendChild(nullptr, "Theme");
    const std::string path = dir.filePath("missing/out.txt").toStdString();
    try {
        SaveOutline(tree, path);
        // Reached only if saving did not throw. QFAIL returns from the function, so the handler
        // below is not involved.
        QFAIL("no error");
    } catch (const EFileError &error) {
        QCOMPARE(std::string(error.what()), "Cannot create file " + path);
    }
}

void TestOutlineTree::nodeLimitStopsGrowth()
{
    OutlineTree tree;
    tree.SetNodeLimit(3);
    // Three nodes fill the tree exactly to the limit, which is still allowed; the fourth is
    // refused, whether appended or prepended.
    FillOutline(tree, {"Theme", " A", " B"});
    try {
        tree.AppendChild(tree.NodeAt(0), "C");
        QFAIL("no error");
    } catch (const EOutlineLimit &error) {
        QVERIFY(QByteArray(error.what()).contains("3 nodes"));
    }
    QVERIFY_THROWS_EXCEPTION(EOutlineLimit, tree.PrependChild(nullptr, "C"));
    QCOMPARE(tree.NodeCount(), 3);
    // The limit applies to the nodes present, not to those ever added, so deleting B makes room
    // for D.
    tree.DeleteNode(tree.NodeAt(2));
    tree.AppendChild(tree.NodeAt(1), "D");
    QCOMPARE(tree.NodeCount(), 3);
}

void TestOutlineTree::deepTreeNeedsNoRecursion()
{
    // A function calling itself for each level would need 300,000 stack frames on this chain.
    // Level lookup, sorting, copying, deleting and destruction each have to get through it.
    const int depth = 300'000;
    auto tree = std::make_unique<OutlineTree>();
    OutlineNode *node = tree->AppendChild(nullptr, "Theme");
    for (int i = 1; i < depth; ++i)
        node = tree->AppendChild(node, "n");
    QCOMPARE(tree->NodeLevel(tree->NodeAt(depth - 1)), depth - 1);
    QVERIFY(tree->SortAlphabetically());
    OutlineTree copy;
    copy.CopyNodesFrom(*tree);
    QCOMPARE(copy.NodeLevel(copy.NodeAt(depth - 1)), depth - 1);
    copy.DeleteNode(copy.NodeAt(1));
    QCOMPARE(copy.NodeCount(), 1);
    // The tree is held by pointer so that its destruction, another place where recursion could run
    // out of stack, happens at this point of the test.
    tree.reset();

    // The export grows with the square of the depth (one blank per level); a smaller chain.
    OutlineTree chain;
    node = chain.AppendChild(nullptr, "Theme");
    for (int i = 1; i < 5000; ++i)
        node = chain.AppendChild(node, "n");
    const std::string bytes = OutlineBytes(chain);
    // Theme and its line end take 5 + 2 bytes, each n takes 3, and the blanks add up to 1 + 2 +
    // ... + 4999 = 12,497,500. With 300,000 levels the blanks alone would be about 45 billion
    // bytes.
    QCOMPARE(bytes.size(), size_t(5 + 2 + 4999 * 3 + 4999 * 5000 / 2));
    QVERIFY(bytes.ends_with(std::string(4999, ' ') + "n\r\n"));
}

void TestOutlineTree::observerFollowsChanges()
{
    OutlineTree tree;
    ObserverLog observer;
    tree.SetObserver(&observer);
    OutlineNode *root = tree.AppendChild(nullptr, "Theme");
    tree.AppendChild(root, "A");
    tree.PrependChild(root, "B");
    // B was put before A, so position 1 is B, which becomes C, and position 2 is A, at row 1 under
    // Theme. That is why the log ends its removals with 1-1.
    tree.SetNodeText(tree.NodeAt(1), "C");
    tree.DeleteNode(tree.NodeAt(2));
    tree.SortAlphabetically();
    // Each change must be told as a pair, before and after, except a new text, which is one call.
    // Sorting moves nodes everywhere and is told as a reset instead of single moves.
    QCOMPARE(observer.log, (QStringList{"insert top 0-0", "inserted", "insert Theme 0-0",
                                        "inserted", "insert Theme 0-0", "inserted", "text C",
                                        "remove Theme 1-1", "removed", "reset", "was reset"}));
}

QTEST_APPLESS_MAIN(TestOutlineTree)
#include "tst_outlinetree.moc"
