/*
 * Checks the basic text helpers: cutting and trimming, searching, list access, Windows-1252
 * conversion and the keyword scan. Positions in text count from 1, with 0 for not found, while
 * list indexes count from 0. Cuts outside the text shorten or come back empty, but a list index
 * outside the list throws. The keyword scan is measured against a plain Contains for each keyword,
 * so the two must change together.
 */
#include "core/text/AnalysisErrors.h"
#include "core/text/KeywordScan.h"
#include "core/text/TextFunctions.h"
#include "core/text/TextList.h"
#include "core/text/Windows1252.h"

#include <QTest>

using namespace vl;

class TestTextFunctions : public QObject
{
    Q_OBJECT

private slots:
    void leftAndRightText_data();
    void leftAndRightText();
    void trimmedRemovesControlsAndBlanks();
    void posAndFromChar_data();
    void posAndFromChar();
    void listAtOutsideFails_data();
    void listAtOutsideFails();
    void windows1252RoundTrip();
    void keywordScanFindsWhatTheSearchFinds_data();
    void keywordScanFindsWhatTheSearchFinds();
};

void TestTextFunctions::leftAndRightText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::newRow("inside") << QByteArray("abcdef") << 2 << QByteArray("ab") << QByteArray("ef");
    QTest::newRow("whole length") << QByteArray("abc") << 3 << QByteArray("abc")
                                  << QByteArray("abc");
    // A count beyond the length gives the whole text, and a negative one gives nothing; neither is
    // an error.
    QTest::newRow("past the end") << QByteArray("abc") << 4 << QByteArray("abc")
                                  << QByteArray("abc");
    QTest::newRow("zero") << QByteArray("abc") << 0 << QByteArray() << QByteArray();
    QTest::newRow("negative") << QByteArray("abc") << -5 << QByteArray() << QByteArray();
    QTest::newRow("empty text") << QByteArray() << 3 << QByteArray() << QByteArray();
}

void TestTextFunctions::leftAndRightText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QCOMPARE(QByteArray::fromStdString(LeftText(text.toStdString(), count)), left);
    QCOMPARE(QByteArray::fromStdString(RightText(text.toStdString(), count)), right);
}

void TestTextFunctions::trimmedRemovesControlsAndBlanks()
{
    // Codes up to 32 go from both ends, here tab, 1, CR, LF and 31; the blank between the letters
    // stays.
    QCOMPARE(Trimmed("\t\x01 a b \r\n\x1f"), std::string("a b"));
    QCOMPARE(Trimmed("   "), std::string());
    // Code 127 and above are not blank.
    QCOMPARE(Trimmed("\x7f x \xa0"), std::string("\x7f x \xa0"));
}

void TestTextFunctions::posAndFromChar_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("found at start")
        << QByteArray("OBJID X") << QByteArray("OBJID") << 1 << 7 << QByteArray("X");
    // The first "t  " starts at character 3, the second at 8. The cut from 9 therefore begins with
    // the second one's blanks.
    QTest::newRow("first of two") << QByteArray("a t  b t  c") << QByteArray("t  ") << 3 << 9
                                  << QByteArray("  c");
    // A start beyond the end, 7 in a text of 5 characters, gives an empty tail.
    QTest::newRow("absent, too short")
        << QByteArray("OBJID") << QByteArray("x") << 0 << 7 << QByteArray();
    QTest::newRow("exact length") << QByteArray("PARENTID") << QByteArray("ID") << 7 << 8
                                  << QByteArray("D");
}

void TestTextFunctions::posAndFromChar()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, what);
    QFETCH(int, position);
    QFETCH(int, from);
    QFETCH(QByteArray, tail);
    // Pos takes the searched piece first and the text second, the reverse of Contains.
    QCOMPARE(Pos(what.toStdString(), text.toStdString()), position);
    QCOMPARE(QByteArray::fromStdString(FromChar(text.toStdString(), from)), tail);
}

void TestTextFunctions::listAtOutsideFails_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    QTest::newRow("one past the end") << 2 << "List index out of bounds (2)";
    QTest::newRow("negative") << -1 << "List index out of bounds (-1)";
}

void TestTextFunctions::listAtOutsideFails()
{
    QFETCH(int, index);
    QFETCH(QString, message);
    TextList list;
    list.Add("a");
    // Equal lines are kept apart: the second "a" gets index 1, which makes 2 the first index
    // outside.
    list.Add("a");
    QCOMPARE(list.At(1), std::string("a"));
    try {
        list.At(index);
        QFAIL("no error");
    } catch (const EListError &error) {
        QCOMPARE(QString::fromLatin1(error.what()), message);
    }
}

void TestTextFunctions::keywordScanFindsWhatTheSearchFinds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("none") << QByteArray("Visible=1");
    QTest::newRow("empty") << QByteArray();
    // Both "COMMENTS" and "!COMMENTS" must be reported, though they share their characters.
    QTest::newRow("one inside another") << QByteArray("!COMMENTS");
    // "OBJID" starts only after two broken beginnings, "O" and "OBJI"; a scan that resumes too
    // late after a failed match would miss it.
    QTest::newRow("overlapping starts") << QByteArray("OOBJIOBJID  OBJECT");
    // The last word lacks its final letter, so the scan must neither report it nor read beyond the
    // line.
    QTest::newRow("cut at the end") << QByteArray("OBJID x IMAGEFIL");
    QTest::newRow("at the very end") << QByteArray("x IMAGEFILE");
    QTest::newRow("every one") << QByteArray("OBJECT OBJID PARENTID !COMMENTS IMAGEFILE");
    // The keyword sits behind 300 characters, well inside a long line, and "N" begins none of the
    // keywords.
    QTest::newRow("long, far in") << QByteArray(300, 'N') + "OBJID" + QByteArray(300, 'N');
    QTest::newRow("long, cut at the end") << QByteArray(400, 'N') + "IMAGEFIL";
}

// The scan is the line reader's and the line marks' way to tell the keywords of a line: it
// must answer as one search per keyword does, in short lines and long ones.
void TestTextFunctions::keywordScanFindsWhatTheSearchFinds()
{
    QFETCH(QByteArray, text);
    const std::vector<std::string_view> keywords{"OBJECT",    "OBJID",     "PARENTID", "COMMENTS",
                                                 "!COMMENTS", "IMAGEFILE", ""};
    const KeywordScan scan(keywords);
    // A view into the bytes of text, which has to outlive the scan's call.
    const std::string_view line(text.constData(), static_cast<size_t>(text.size()));
    // One pass gives a bit set for the whole line; Mask of the same scan tells which bit belongs
    // to a keyword.
    const unsigned found = scan.In(line);
    for (std::string_view keyword : keywords)
        QCOMPARE((found & scan.Mask(keyword)) != 0, Contains(line, keyword));
}

void TestTextFunctions::windows1252RoundTrip()
{
    // E9 is the same in Latin-1, but 80, 93 and 94 are the euro sign and the curly quotes here and
    // control codes there.
    const std::string bytes = "caf\xe9 \x80 \x93x\x94";
    const QString text = DecodeWindows1252(bytes);
    QCOMPARE(text, QString::fromUtf8("café € “x”"));
    QCOMPARE(EncodeWindows1252(text), bytes);
    // A character without a Windows-1252 code becomes one "?". The second one takes two UTF-16
    // units in a QString and still gives a single mark.
    QCOMPARE(EncodeWindows1252(QString::fromUtf8("a\u4e2db\U0001F600")), std::string("a?b?"));
}

QTEST_APPLESS_MAIN(TestTextFunctions)
#include "tst_textfunctions.moc"
