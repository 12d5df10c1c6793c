/*
 * Checks the two encodings of a typed value list, text and bytes, and the writer and reader that
 * work on the decoded items. TValueWriter builds a list item by item, an encoder turns it into
 * text or bytes, and the decoder must give back equal items. Malformed input must raise
 * EValueListError with a message that says what was expected. The malformed tests compare only a
 * part of that message, so the wording around it may change.
 */
#include "layout/TypedValueList.h"
#include "layout/ValueListBytes.h"
#include "layout/ValueListText.h"

#include <QTest>

using namespace vl::layout;

class TestValueList : public QObject
{
    Q_OBJECT

private slots:
    void textForm_roundTrip();
    void textForm_quotesAndBlanks();
    void textForm_malformed_data();
    void textForm_malformed();
    void byteForm_smallestIntegerSize_data();
    void byteForm_smallestIntegerSize();
    void byteForm_longText();
    void byteForm_malformed_data();
    void byteForm_malformed();
    void bothForms_sameItems();
    void reader_namesWhatItExpected();
};

namespace {

// Items shared by the round-trip tests. The integers lie on both sides of the limits of 1 and 2
// bytes (127 and 128, -128 and -129, 32767 and 32768, -32768 and -32769), and the 32-bit extremes
// and an empty text complete them.
TValueList SampleItems()
{
    TValueWriter writer;
    writer.WriteListBegin();
    writer.WriteInteger(-10);
    writer.WriteInteger(3);
    writer.WriteText("ThemeList");
    for (qint32 value : {-1, 0, 0, 0, 4, 0, 127, -128, 128, -129, 32767, -32768, 32768, -32769})
        writer.WriteInteger(value);
    writer.WriteInteger(std::numeric_limits<qint32>::min());
    writer.WriteInteger(std::numeric_limits<qint32>::max());
    writer.WriteText("");
    writer.WriteListEnd();
    return writer.Items();
}

} // namespace

void TestValueList::textForm_roundTrip()
{
    const QByteArray text = EncodeValueListText(SampleItems());
    QVERIFY(text.startsWith("(-10 3 'ThemeList' -1 0 0 0 4 0"));
    QVERIFY(text.endsWith("-2147483648 2147483647 '')"));
    QCOMPARE(DecodeValueListText(text), SampleItems());
}

void TestValueList::textForm_quotesAndBlanks()
{
    TValueWriter writer;
    writer.WriteListBegin();
    writer.WriteText("it's (a) name");
    writer.WriteListEnd();
    const QByteArray text = EncodeValueListText(writer.Items());
    // A quote inside a text is written twice; brackets inside quotes are plain characters and do
    // not end the list.
    QCOMPARE(text, QByteArray("('it''s (a) name')"));
    // Four items, because the brackets count as items too: list begin, -10, 0, list end.
    QCOMPARE(DecodeValueListText(text), writer.Items());
    // Line breaks and tabs are blanks between items.
    QCOMPARE(DecodeValueListText("\n (\t-10\r\n 0 )\n").size(), std::size_t(4));

    // A list inside a longer text: the end position is handed back.
    qsizetype end = 0;
    // Decoding starts at the bracket at position 4, and the five characters of "(1 2)" put the end
    // at 9, just past the closing one. With an end pointer the rest is left to the caller; without
    // one, text after the list is an error, as in the "trailing" row below.
    DecodeValueListText("x = (1 2) rest", 4, &end);
    QCOMPARE(end, qsizetype(9));
}

void TestValueList::textForm_malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray("") << "'(' at the start";
    QTest::newRow("no list") << QByteArray("-10 3") << "'(' at the start";
    QTest::newRow("unterminated list") << QByteArray("(-10 3") << "')' at the end";
    QTest::newRow("unterminated text") << QByteArray("(-10 'abc") << "closing quote";
    QTest::newRow("lone minus") << QByteArray("(- 3)") << "a digit";
    QTest::newRow("garbage") << QByteArray("(1 x)") << "an integer, a quoted text or ')'";
    // One past the largest and, in the next row, one below the smallest 32-bit value. They must be
    // refused, not wrapped round.
    QTest::newRow("too large") << QByteArray("(2147483648)") << "out of the 32-bit range";
    QTest::newRow("too small") << QByteArray("(-2147483649)") << "out of the 32-bit range";
    QTest::newRow("trailing") << QByteArray("(1) 2") << "nothing after the end";
}

void TestValueList::textForm_malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    try {
        DecodeValueListText(text);
        QFAIL("malformed text accepted");
    } catch (const EValueListError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(expected), error.what());
    }
}

// The tag gives the size of the signed integer that follows, low byte first: 2 for one byte, 3 for
// two, 4 for four. 128 already needs two bytes, 80 00, because the single byte 80 reads as -128.
void TestValueList::byteForm_smallestIntegerSize_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0") << 0 << QByteArray::fromHex("0200");
    QTest::newRow("-1") << -1 << QByteArray::fromHex("02ff");
    QTest::newRow("127") << 127 << QByteArray::fromHex("027f");
    QTest::newRow("-128") << -128 << QByteArray::fromHex("0280");
    QTest::newRow("128") << 128 << QByteArray::fromHex("038000");
    QTest::newRow("-32768") << -32768 << QByteArray::fromHex("030080");
    QTest::newRow("32768") << 32768 << QByteArray::fromHex("0400800000");
    QTest::newRow("min") << std::numeric_limits<qint32>::min() << QByteArray::fromHex("0400000080");
}

void TestValueList::byteForm_smallestIntegerSize()
{
    QFETCH(qint32, value);
    QFETCH(QByteArray, bytes);
    TValueWriter writer;
    writer.WriteListBegin();
    writer.WriteInteger(value);
    writer.WriteListEnd();
    const QByteArray encoded = EncodeValueListBytes(writer.Items());
    // Tag 1 opens the list and tag 0 closes it. The explicit length 1 is needed for the closing
    // tag, since QByteArray would otherwise stop at the zero byte and come out empty.
    QCOMPARE(encoded, QByteArray("\x01", 1) + bytes + QByteArray("\x00", 1));
    QCOMPARE(DecodeValueListBytes(encoded), writer.Items());
}

void TestValueList::byteForm_longText()
{
    // 255 is the longest text whose length fits in one byte, and 70000 does not fit in two.
    for (int length : {255, 256, 70000}) {
        TValueWriter writer;
        writer.WriteListBegin();
        writer.WriteText(QByteArray(length, 'n'));
        writer.WriteListEnd();
        const QByteArray encoded = EncodeValueListBytes(writer.Items());
        // The byte after the list start is the text's tag: 6 with a one-byte length, 12 with a
        // four-byte length.
        QCOMPARE(quint8(encoded[1]), quint8(length < 256 ? 6 : 12));
        // List start, tag and length, text, list end: 255 gives 1 + 2 + 255 + 1 = 259 bytes, 256
        // gives 1 + 5 + 256 + 1 = 263.
        QCOMPARE(encoded.size(), 1 + (length < 256 ? 2 : 5) + length + 1);
        QCOMPARE(DecodeValueListBytes(encoded), writer.Items());
    }
}

void TestValueList::byteForm_malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << "list start tag 1";
    QTest::newRow("not a list") << QByteArray::fromHex("0205") << "list start tag 1";
    QTest::newRow("no end tag") << QByteArray::fromHex("010205") << "end tag 0";
    QTest::newRow("cut integer") << QByteArray::fromHex("010401") << "4-byte integer";
    QTest::newRow("cut text") << QByteArray::fromHex("0106054142") << "5 text bytes";
    // The length field has all bits set but a single byte follows. The length has to be refused
    // against what is left of the input.
    QTest::newRow("huge text length") << QByteArray::fromHex("010cffffffff41") << "text bytes";
    QTest::newRow("cut length") << QByteArray::fromHex("010c0100") << "4-byte text length";
    QTest::newRow("unknown tag") << QByteArray::fromHex("010700") << "unknown tag 7";
    QTest::newRow("trailing") << QByteArray::fromHex("010000") << "nothing after";
}

void TestValueList::byteForm_malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    try {
        DecodeValueListBytes(bytes);
        QFAIL("malformed bytes accepted");
    } catch (const EValueListError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(expected), error.what());
    }
}

// Compares the two decoded lists with each other, so that one form cannot carry an item the other
// loses or alters.
void TestValueList::bothForms_sameItems()
{
    const TValueList items = SampleItems();
    QCOMPARE(DecodeValueListBytes(EncodeValueListBytes(items)),
             DecodeValueListText(EncodeValueListText(items)));
}

void TestValueList::reader_namesWhatItExpected()
{
    TValueReader reader(DecodeValueListText("(-10 'x')"));
    reader.ReadListBegin();
    QCOMPARE(reader.ReadInteger(), -10);
    // A failed read must not move on: the second attempt reports the same item 3, and ReadText
    // still gets the text afterwards.
    QVERIFY_THROWS_EXCEPTION(EValueListError, reader.ReadInteger());
    try {
        reader.ReadInteger();
    } catch (const EValueListError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "Expected an integer at item 3, found a text");
    }
    QCOMPARE(reader.ReadText(), QByteArray("x"));
    reader.ReadListEnd();
    try {
        // The list end has been consumed, so nothing is left, and the error must say so instead of
        // naming a found item.
        reader.ReadListEnd();
        QFAIL("read past the end");
    } catch (const EValueListError &error) {
        QVERIFY(QString::fromUtf8(error.what()).contains("ends there"));
    }
}

QTEST_APPLESS_MAIN(TestValueList)
#include "tst_valuelist.moc"
