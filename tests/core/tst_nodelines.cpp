/*
 * Checks that the line numbers kept with outline nodes are those a text editor shows for the theme
 * file. The first tests put offsets and views into a block of text straight to EditorLineIndex.
 * The later ones run a theme through ThemeCommands, or change an OutlineTree by hand, and compare
 * the text and line of the nodes through NodeLines. Lines count from 1, and 0 means that there is
 * no line, as for the Theme root.
 */
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/index/EditorLineIndex.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vl;

namespace {

// Each node as "TEXT:LINE" in pre-order.
QStringList NodeLines(const OutlineTree &tree)
{
    QStringList lines;
    // Trimming drops the blank that ends a child's text in the outline. Depth is not shown, so a
    // node's parent can be told only from its place in the order.
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        lines << QString::fromLatin1(node->Text()).trimmed() + ':' + QString::number(node->Line());
    return lines;
}

} // namespace

class TestNodeLines : public QObject
{
    Q_OBJECT

private slots:
    void linesAsAnEditorCounts_data();
    void linesAsAnEditorCounts();
    void viewsOutsideTheBlockHaveNoLine();
    void nodesKnowTheirLines_data();
    void nodesKnowTheirLines();
    void linesSurviveEditsSortsAndCopies();
};

void TestNodeLines::linesAsAnEditorCounts_data()
{
    QTest::addColumn<QByteArray>("text");
    // The line at each offset of the text, as an editor shows it.
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd") << QList<int>{1, 1, 1, 1, 2, 2};
    QTest::newRow("lone LF") << QByteArray("a\nb\nc") << QList<int>{1, 1, 2, 2, 3};
    QTest::newRow("lone CR") << QByteArray("a\rb\rc") << QList<int>{1, 1, 2, 2, 3};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QList<int>{1, 1, 2, 2, 3};
    QTest::newRow("CR LF LF") << QByteArray("a\r\n\nb") << QList<int>{1, 1, 1, 2, 3};
    QTest::newRow("CR LF twice") << QByteArray("abc\r\nd\r\ne")
                                 << QList<int>{1, 1, 1, 1, 1, 2, 2, 2, 3};
    QTest::newRow("code 26 in the middle") << QByteArray("a\x1A\r\nb") << QList<int>{1, 1, 1, 1, 2};
}

void TestNodeLines::linesAsAnEditorCounts()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, lines);
    const std::string block = text.toStdString();
    // Asked forwards, then backwards: the index keeps where it last stood.
    const EditorLineIndex forwards(block);
    for (int at = 0; at < lines.size(); ++at)
        QVERIFY2(forwards.LineAt(size_t(at)) == lines[at], qPrintable(QString::number(at)));
    // A fresh index, so its first question is about the last offset and each later one lies before
    // the place it last stood.
    const EditorLineIndex backwards(block);
    for (int at = int(lines.size()) - 1; at >= 0; --at)
        QVERIFY2(backwards.LineAt(size_t(at)) == lines[at], qPrintable(QString::number(at)));
}

void TestNodeLines::viewsOutsideTheBlockHaveNoLine()
{
    const std::string block = "a\r\nb";
    const EditorLineIndex lines(block);
    QCOMPARE(lines.LineOf(std::string_view(block).substr(3)), 2);
    // The same characters in another buffer: LineOf goes by where the view points, not by what it
    // holds, so the answer is 0.
    const std::string elsewhere = "a\r\nb";
    QCOMPARE(lines.LineOf(elsewhere), 0);
}

void TestNodeLines::nodesKnowTheirLines_data()
{
    QTest::addColumn<QByteArray>("theme");
    QTest::addColumn<QStringList>("objectOutline");
    QTest::addColumn<QStringList>("propertyOutline");
    QTest::newRow("worked example")
        << ReadFileBytes(fixturePath("core/worked-example.INI"))
        << QStringList{"Theme:0", "Clock (shows the time):2", "Hand:10"}
        << QStringList{"Theme:0", "Clock (shows the time):2", "IMAGEFILE clock.bmp:7", "Hand:10",
                       "IMAGEFILE hand.bmp:12"};
    // Lines that only a lone LF ends are lines to an editor, though the analysis reads them
    // with the next.
    QTest::newRow("lone line feeds before an object")
        << QByteArray("; one\n; two\r\nOBJECT\r\nOBJID A\r\nPARENTID 0\r\nIMAGEFILE a.bmp\r\n"
                      "!OBJECT\r\n")
        << QStringList{"Theme:0", "A:4"} << QStringList{"Theme:0", "A:4", "IMAGEFILE a.bmp:6"};
    // A child of a name that stands twice is hung twice: each copy has the one line.
    QTest::newRow("child under two nodes of one name")
        << QByteArray("OBJECT\r\nOBJID P\r\nPARENTID 0\r\n!OBJECT\r\n"
                      "OBJECT\r\nOBJID P\r\nPARENTID 0\r\n!OBJECT\r\n"
                      "OBJECT\r\nOBJID C\r\nPARENTID P\r\n!OBJECT\r\n")
        << QStringList{"Theme:0", "P:2", "C:10", "C:10", "P:6"}
        << QStringList{"Theme:0", "P:2", "C:10", "C:10", "P:6"};
}

void TestNodeLines::nodesKnowTheirLines()
{
    QFETCH(QByteArray, theme);
    QFETCH(QStringList, objectOutline);
    QFETCH(QStringList, propertyOutline);
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("t.INI"), theme);
    ThemeWorkspace workspace;
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    // The order matters: each command works on what the one before it left in the workspace.
    commands.ReadTheme(dir.filePath("t.INI").toStdString());
    commands.Analyse();
    commands.AddImageEntries();
    QCOMPARE(NodeLines(workspace.ObjectOutline), objectOutline);
    QCOMPARE(NodeLines(workspace.PropertyOutline), propertyOutline);
    QCOMPARE(workspace.PropertiesThemeFile, dir.filePath("t.INI").toStdString());
    QCOMPARE(workspace.EntriesThemeFile(), dir.filePath("t.INI").toStdString());
}

void TestNodeLines::linesSurviveEditsSortsAndCopies()
{
    OutlineTree tree;
    // b goes in before a, so the sort has to move nodes, and each must take its line along.
    OutlineTree::Node b = tree.AppendChild(nullptr, "b", 7);
    OutlineTree::Node a = tree.AppendChild(nullptr, "a", 3);
    tree.AppendChild(a, std::string(300, 'x'), 9);
    tree.SetNodeText(b, "b edited");
    tree.SortAlphabetically();
    QCOMPARE(NodeLines(tree), (QStringList{"a:3", QString(300, 'x') + ":9", "b edited:7"}));
    OutlineTree copy;
    copy.CopyNodesFrom(tree);
    // The copy cuts the text of 300 characters to 255, while the source keeps it whole; the line
    // number is not affected by the cut.
    QCOMPARE(NodeLines(copy), (QStringList{"a:3", QString(255, 'x') + ":9", "b edited:7"}));
    // A freed node used again starts without a line.
    copy.DeleteNode(copy.NodeAt(0));
    QCOMPARE(copy.AppendChild(nullptr, "new")->Line(), 0);
}

QTEST_MAIN(TestNodeLines)
#include "tst_nodelines.moc"
