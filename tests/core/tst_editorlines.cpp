// Where a kept line stands in the theme file, as a text editor numbers its lines, against a
// plain split of the file at CR LF, CR and LF.

#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/index/EditorLineIndex.h"
#include "core/text/AnalysisErrors.h"
#include "support/TestSupport.h"
#include "support/WorkspaceText.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace vl;

namespace {

// Where each editor line starts: after every CR LF, every other CR and every other LF.
std::vector<size_t> EditorLineStarts(const std::string &bytes)
{
    std::vector<size_t> starts{0};
    for (size_t at = 0; at < bytes.size();) {
        if (bytes.compare(at, 2, "\r\n") == 0)
            at += 2;
        else if (bytes[at] == '\r' || bytes[at] == '\n')
            at += 1;
        else {
            ++at;
            continue;
        }
        starts.push_back(at);
    }
    return starts;
}

int PlainEditorLine(const std::vector<size_t> &starts, size_t offset)
{
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) -
                            starts.begin());
}

} // namespace

class TestEditorLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void keptLinesStandOnTheEditorsLines_data();
    void keptLinesStandOnTheEditorsLines();
    void everyOffsetInAnyOrder_data();
    void everyOffsetInAnyOrder();
    void linesOfTheThemeReadLast();

private:
    std::string Write(const QString &name, const QByteArray &bytes);

    QTemporaryDir dir_;
};

std::string TestEditorLines::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_.filePath(name);
    WriteFileBytes(path, bytes);
    return path.toStdString();
}

void TestEditorLines::keptLinesStandOnTheEditorsLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("lines"); // of the kept lines, in ThemeLines' order

    const QByteArray object = "OBJECT\r\nOBJID A\r\nPARENTID 0\r\n!OBJECT\r\n";
    QTest::newRow("CR LF") << object << QList<int>{1, 2, 3, 4};
    QTest::newRow("CR LF, blank lines and no last line end")
        << QByteArray("\r\n\r\nOBJID A\r\n\r\nPARENTID 0") << QList<int>{3, 5};
    // The reader keeps an LF-only file as one line; it starts on the first.
    QTest::newRow("LF only") << QByteArray("x\nOBJID A\nPARENTID 0\n") << QList<int>{1, 1};
    QTest::newRow("CR only") << QByteArray("x\rOBJID A\r\rPARENTID 0\r") << QList<int>{2, 4};
    QTest::newRow("mixed") << QByteArray("x\nOBJID A\r\nPARENTID 0\r\r\nIMAGEFILE\n\rOBJECT")
                           << QList<int>{1, 3, 5, 7};
    QTest::newRow("LF CR") << QByteArray("x\n\rOBJID A") << QList<int>{3};
    QTest::newRow("code 26 ends the text")
        << QByteArray("OBJID A\r\nPARENTID 0\x1a\r\nOBJID B\r\n") << QList<int>{1, 2};
    QTest::newRow("code 26 on a line of its own")
        << QByteArray("OBJID A\r\n\x1a\r\nOBJID B") << QList<int>{1};
}

void TestEditorLines::keptLinesStandOnTheEditorsLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, lines);
    ThemeWorkspace ws;
    QuietHost host;
    ThemeCommands(ws, host).ReadTheme(Write(QStringLiteral("theme.INI"), file));

    const std::vector<size_t> starts = EditorLineStarts(file.toStdString());
    const char *block = ws.ThemeBytes()->data();
    QList<int> got;
    for (int i = 0; i < ws.ThemeLines.Count(); ++i) {
        got << ws.EditorLineOf(i);
        const auto offset = static_cast<size_t>(ws.ThemeLines.At(i).data() - block);
        QCOMPARE(ws.EditorLineOf(i), PlainEditorLine(starts, offset));
    }
    QCOMPARE(got, lines);
    QVERIFY_THROWS_EXCEPTION(EListError, ws.EditorLineOf(ws.ThemeLines.Count()));
    QVERIFY_THROWS_EXCEPTION(EListError, ws.EditorLineOf(-1));
    QCOMPARE(ws.EditorLineOfText("OBJID A"), 0); // not a view into the file
}

void TestEditorLines::everyOffsetInAnyOrder_data()
{
    QTest::addColumn<QByteArray>("alphabet");
    QTest::addColumn<int>("size");
    QTest::newRow("mixed line ends") << QByteArray("ab \r\n") << 5000;
    QTest::newRow("line ends only") << QByteArray("\r\n") << 3000;
    QTest::newRow("long lines") << QByteArray("abcdefghijklmnopqrstuvwxyz\r\n") << 20000;
    QTest::newRow("no line end") << QByteArray("a") << 1500;
    QTest::newRow("empty") << QByteArray("a") << 0;
}

// Asked forwards, backwards and at random, across the index's steps, every byte gets the
// plain count's line, and the place after the last byte the line after it.
void TestEditorLines::everyOffsetInAnyOrder()
{
    QFETCH(QByteArray, alphabet);
    QFETCH(int, size);
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes(static_cast<size_t>(size), ' ');
    for (char &c : bytes)
        c = alphabet[static_cast<int>(random() % static_cast<unsigned>(alphabet.size()))];
    const std::vector<size_t> starts = EditorLineStarts(bytes);

    std::vector<size_t> offsets(bytes.size() + 1);
    std::iota(offsets.begin(), offsets.end(), 0);
    std::vector<size_t> backwards(offsets.rbegin(), offsets.rend());
    std::vector<size_t> shuffled = offsets;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const std::vector<size_t> *order : {&offsets, &backwards, &shuffled}) {
        const EditorLineIndex index(bytes);
        for (size_t offset : *order) {
            if (index.LineAt(offset) != PlainEditorLine(starts, offset))
                QFAIL(qPrintable(QStringLiteral("offset %1: %2, not %3")
                                     .arg(offset)
                                     .arg(index.LineAt(offset))
                                     .arg(PlainEditorLine(starts, offset))));
        }
        QCOMPARE(index.LineAt(bytes.size() + 10), PlainEditorLine(starts, bytes.size()));
        QCOMPARE(index.LineOf(std::string_view(bytes).substr(bytes.size() / 2)),
                 PlainEditorLine(starts, bytes.size() / 2));
        const std::string elsewhere = bytes;
        if (!elsewhere.empty())
            QCOMPARE(index.LineOf(elsewhere), 0);
    }
}

// The lines of a second theme are counted in that theme, not in the one read before; lines
// that are not the file's own stand on none.
void TestEditorLines::linesOfTheThemeReadLast()
{
    ThemeWorkspace ws;
    QuietHost host;
    ThemeCommands commands(ws, host);
    commands.ReadTheme(Write(QStringLiteral("a.INI"), "OBJID A\r\nPARENTID 0\r\n"));
    QCOMPARE(ws.EditorLineOf(1), 2);
    commands.ReadTheme(Write(QStringLiteral("b.INI"), "\r\n\r\n\r\nOBJID B\r\n\r\nPARENTID 0"));
    QCOMPARE(ws.EditorLineOf(0), 4);
    QCOMPARE(ws.EditorLineOf(1), 6);
    SetLines(ws.ThemeLines, {"OBJID C"});
    QCOMPARE(ws.EditorLineOf(0), 0);
}

QTEST_GUILESS_MAIN(TestEditorLines)
#include "tst_editorlines.moc"
