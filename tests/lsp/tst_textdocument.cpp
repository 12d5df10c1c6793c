/*
 * Checks how a document splits its text into lines, turns client positions into offsets and back,
 * and takes in the changes a client sends. Table rows cover the chosen cases, and a seeded random
 * run covers combinations of line ends. Both kinds of edit test rely on the same yardstick: after
 * an edit, the lines must equal those of a new document built from the resulting text. The last
 * test instead follows one open document through several calls, where the state left by each call
 * decides what the next one does.
 */
#include "app/lsp/document/DocumentStore.h"
#include "app/lsp/document/TextDocument.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vl::lsp;

// The data tables store these types in QVariant, which needs them known to the meta-type system.
// The macro specialises a Qt template, so it has to stand outside any namespace and use the full
// names.
Q_DECLARE_METATYPE(vl::lsp::PositionEncoding)
Q_DECLARE_METATYPE(vl::lsp::ContentChange)

namespace {

// Gives the line texts without their line ends, so a wrong split shows as a readable list
// difference.
QStringList Lines(const TextDocument &document)
{
    QStringList lines;
    for (qsizetype line = 0; line < document.LineCount(); ++line)
        lines << document.Line(line).toString();
    return lines;
}

// Each line's text and line end, as a fresh reading of the whole text finds them.
void CompareWithFreshReading(const TextDocument &edited)
{
    const TextDocument fresh(edited.Text());
    // Comes before the loop because a differing line count already fails here and returns, which
    // keeps the indexes below valid for both documents.
    QCOMPARE(Lines(edited), Lines(fresh));
    for (qsizetype line = 0; line < fresh.LineCount(); ++line) {
        // Equal texts alone would not reveal a stale offset. In "a\r\nb" the second line must
        // start at 3, and the first must have an end of length 2.
        QCOMPARE(edited.LineStart(line), fresh.LineStart(line));
        QCOMPARE(edited.LineEndLength(line), fresh.LineEndLength(line));
    }
}

// Builds a change limited to a range, whose end is exclusive: (0, 5) to (0, 6) replaces one
// column, and equal start and end insert. A change of the whole text has std::nullopt in place of
// the range.
ContentChange Edit(qint64 startLine, qint64 startCharacter, qint64 endLine, qint64 endCharacter,
                   const QString &text)
{
    return {TextRange{{startLine, startCharacter}, {endLine, endCharacter}}, text};
}

} // namespace

class TestTextDocument : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each test with the slot of the same name plus _data and runs the test once per
    // row, so the two names must change together.
    void linesEndAsTheEditorShowsThem_data();
    void linesEndAsTheEditorShowsThem();
    void incrementalEdits_data();
    void incrementalEdits();
    void randomEditsKeepTheLines();
    void positions_data();
    void positions();
    void editOutsideTheTextPutsItOutOfStep();
};

void TestTextDocument::linesEndAsTheEditorShowsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Even an empty text has one line, and a line end at the very end of the text opens another,
    // empty one.
    QTest::newRow("empty") << "" << QStringList{""};
    QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b", ""};
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\rb\r" << QStringList{"a", "b", ""};
    QTest::newRow("mixed") << "a\r\n\rb\n\nc" << QStringList{"a", "", "b", "", "c"};
    // Only CR followed by LF forms a pair. Here the LF ends "a" and the CR ends an empty line,
    // which makes three lines.
    QTest::newRow("LF CR is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
}

void TestTextDocument::linesEndAsTheEditorShowsThem()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(Lines(TextDocument(text)), lines);
}

void TestTextDocument::incrementalEdits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PositionEncoding>("encoding");
    QTest::addColumn<QList<ContentChange>>("edits");
    QTest::addColumn<QString>("expected");
    const auto utf8 = PositionEncoding::Utf8;
    const auto utf16 = PositionEncoding::Utf16;
    // "😀" is two UTF-16 units and four UTF-8 bytes, "é" one unit and two bytes.
    QTest::newRow("insert after a non-BMP character, UTF-16")
        << "a😀b\r\nc" << utf16 << QList{Edit(0, 3, 0, 3, "X")} << "a😀Xb\r\nc";
    // Column 5 is one byte for "a" plus four for the emoji, the same place as column 3 in the
    // UTF-16 row above.
    QTest::newRow("insert after a non-BMP character, UTF-8")
        << "a😀b\r\nc" << utf8 << QList{Edit(0, 5, 0, 5, "X")} << "a😀Xb\r\nc";
    QTest::newRow("replace after é, UTF-8")
        << "éé=1\nx" << utf8 << QList{Edit(0, 5, 0, 6, "2")} << "éé=2\nx";
    QTest::newRow("in the middle of a pair: its start")
        << "😀z" << utf16 << QList{Edit(0, 1, 0, 1, "X")} << "X😀z";
    QTest::newRow("column past the line end: its end")
        << "ab\r\ncd" << utf16 << QList{Edit(0, 99, 0, 99, "!")} << "ab!\r\ncd";
    // Removes offsets 1 up to 9, with two line ends in between, so that "a" and "f" end up on one
    // line.
    QTest::newRow("join lines across CR LF")
        << "ab\r\ncd\r\nef" << utf16 << QList{Edit(0, 1, 2, 1, "")} << "af";
    // The inserted LF joins the CR before it into one line end. The count stays at two lines, but
    // the end of the line before the edited one grows from one to two.
    QTest::newRow("LF after a CR line end")
        << "ab\rcd" << utf16 << QList{Edit(1, 0, 1, 0, "\n")} << "ab\r\ncd";
    QTest::newRow("CR before an LF line end")
        << "ab\ncd" << utf16 << QList{Edit(0, 2, 0, 2, "\r")} << "ab\r\ncd";
    // The CR and the LF of the old pair are replaced by "\rX\n", where each ends a line of its
    // own, so two lines become three.
    QTest::newRow("split a CR LF")
        << "ab\r\ncd" << utf16 << QList{Edit(0, 2, 1, 0, "\rX\n")} << "ab\rX\ncd";
    // Each change is read against the text the previous one left, so the later line is edited
    // first here and the second change then adds a line above it.
    QTest::newRow("edits in order")
        << "one\ntwo" << utf16 << QList{Edit(1, 0, 1, 3, "2"), Edit(0, 0, 0, 3, "1\n1b")}
        << "1\n1b\n2";
    // The range (1, 0) to (1, 4) exists only in the new text, since "old" has a single line.
    QTest::newRow("whole text, then a range")
        << "old" << utf16
        << QList{ContentChange{std::nullopt, "new\r\ntext"}, Edit(1, 0, 1, 4, "T")} << "new\r\nT";
    QTest::newRow("end of text as the line after the last")
        << "a\n"
        << utf16 << QList{Edit(1, 0, 2, 0, "b\n")} << "a\nb\n";
}

void TestTextDocument::incrementalEdits()
{
    QFETCH(QString, text);
    QFETCH(PositionEncoding, encoding);
    QFETCH(QList<ContentChange>, edits);
    QFETCH(QString, expected);
    OpenDocument document;
    document.text.SetText(text);
    const ChangeReport report =
        ApplyChanges(document, 7, std::vector<ContentChange>(edits.begin(), edits.end()), encoding);
    QCOMPARE(report.skipped, QStringList());
    QCOMPARE(document.text.Text(), expected);
    QCOMPARE(document.version, qint64(7));
    CompareWithFreshReading(document.text);
}

// Goes through Replace with raw offsets, without positions or encodings, and compares after each
// round so that a failure points at a single edit.
void TestTextDocument::randomEditsKeepTheLines()
{
    // Line ends meet, part and change in every way small edits can make them.
    QRandomGenerator random(22);
    const QStringList pieces = {"\r", "\n", "\r\n", "x", "😀", ""};
    TextDocument document(QStringLiteral("OBJECT\r\nOBJID=a\nPARENTID=b\r!OBJECT\r\n"));
    for (int round = 0; round < 3000; ++round) {
        const qsizetype size = document.Text().size();
        // The upper bound is exclusive, hence size + 1: an edit may also start at the very end. It
        // then removes at most three units and inserts up to two pieces.
        const qsizetype from = random.bounded(size + 1);
        const qsizetype to = std::min(size, from + random.bounded(4));
        QString text;
        for (int i = random.bounded(3); i > 0; --i)
            text += pieces[random.bounded(pieces.size())];
        document.Replace(from, to, text);
        CompareWithFreshReading(document);
        // A failed QCOMPARE returns only from the helper it stands in, so the loop has to check
        // for itself and stop.
        if (QTest::currentTestFailed())
            return;
        // Cutting back to 40 units keeps the text short, so random edits keep landing near line
        // ends, and it mixes full resets in among the edits.
        if (document.Text().size() > 200)
            document.SetText(document.Text().left(40));
    }
}

void TestTextDocument::positions_data()
{
    QTest::addColumn<PositionEncoding>("encoding");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<qint64>("character");
    QTest::addColumn<qsizetype>("offset"); // -1: outside the document
    // Lines: "é😀x" (offsets 0-3), "" (6), "z" (7); CR LF, then LF.
    const auto utf8 = PositionEncoding::Utf8;
    const auto utf16 = PositionEncoding::Utf16;
    QTest::newRow("after é, UTF-16") << utf16 << qint64(0) << qint64(1) << qsizetype(1);
    QTest::newRow("after é, UTF-8") << utf8 << qint64(0) << qint64(2) << qsizetype(1);
    // A column inside a character falls back to its start: byte 1 of the two-byte "é" gives offset
    // 0.
    QTest::newRow("inside é, UTF-8") << utf8 << qint64(0) << qint64(1) << qsizetype(0);
    QTest::newRow("after 😀, UTF-8") << utf8 << qint64(0) << qint64(6) << qsizetype(3);
    QTest::newRow("inside 😀, UTF-8") << utf8 << qint64(0) << qint64(4) << qsizetype(1);
    // Column 50 stops at offset 4, before the CR LF, and does not run on into the next line.
    QTest::newRow("past the line's end") << utf16 << qint64(0) << qint64(50) << qsizetype(4);
    QTest::newRow("empty line") << utf16 << qint64(1) << qint64(3) << qsizetype(6);
    QTest::newRow("last line") << utf8 << qint64(2) << qint64(1) << qsizetype(8);
    QTest::newRow("the line after the last, at 0")
        << utf16 << qint64(3) << qint64(0) << qsizetype(8);
    QTest::newRow("the line after the last, further")
        << utf16 << qint64(3) << qint64(1) << qsizetype(-1);
    QTest::newRow("two lines after") << utf16 << qint64(4) << qint64(0) << qsizetype(-1);
}

void TestTextDocument::positions()
{
    QFETCH(PositionEncoding, encoding);
    QFETCH(qint64, line);
    QFETCH(qint64, character);
    QFETCH(qsizetype, offset);
    const TextDocument document(QStringLiteral("é😀x\r\n\nz"));
    const std::optional<qsizetype> found = document.OffsetOf({line, character}, encoding);
    QCOMPARE(found.value_or(-1), offset);
    if (offset < 0)
        return;
    // And back: the position of the offset found, which a client column inside a character
    // or past the line's end does not keep.
    const TextPosition back = document.PositionOf(offset, encoding);
    // Compares offsets, not positions: byte column 4 inside the emoji gives offset 1, whose own
    // column is 2, and that leads to offset 1 again.
    QCOMPARE(document.OffsetOf(back, encoding), found);
}

void TestTextDocument::editOutsideTheTextPutsItOutOfStep()
{
    OpenDocument document;
    document.text.SetText("a\nb");
    ChangeReport report = ApplyChanges(
        document, 2, {Edit(0, 0, 0, 0, "1"), Edit(5, 0, 5, 0, "lost")}, PositionEncoding::Utf16);
    QVERIFY(report.lostStep);
    QCOMPARE(report.skipped.size(), 1);
    QVERIFY(!document.inStep);
    QCOMPARE(document.text.Text(), QStringLiteral("1a\nb"));

    // This range would fit the text, yet it is skipped because the document is already out of
    // step. lostStep marks only the call in which the step was lost, so it is false here.
    report = ApplyChanges(document, 3, {Edit(0, 0, 0, 0, "skipped")}, PositionEncoding::Utf16);
    QVERIFY(!report.lostStep);
    QCOMPARE(report.skipped.size(), 1);
    QCOMPARE(document.text.Text(), QStringLiteral("1a\nb"));

    // A change of the whole text needs nothing from the old one, so it brings the document back
    // into step, and the range after it in the same call applies again.
    report =
        ApplyChanges(document, 4, {ContentChange{std::nullopt, "whole"}, Edit(0, 5, 0, 5, "!")},
                     PositionEncoding::Utf16);
    QVERIFY(document.inStep);
    QCOMPARE(document.text.Text(), QStringLiteral("whole!"));
    QCOMPARE(document.version, qint64(4));

    // A range whose start comes after its end is outside the text as well.
    report = ApplyChanges(document, 5, {Edit(0, 3, 0, 1, "")}, PositionEncoding::Utf16);
    QVERIFY(report.lostStep);
}

// No application object is created, as these tests need neither an event loop nor a display.
QTEST_APPLESS_MAIN(TestTextDocument)
#include "tst_textdocument.moc"
