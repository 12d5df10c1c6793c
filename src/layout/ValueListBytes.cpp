/*
 * Turns a value list into a compact string of tagged bytes and back. Encoding walks the items once
 * and takes the shortest form that holds each integer or text. Decoding moves a ByteScanner over
 * the bytes, appends items in the order found and counts nesting depth to know where the outermost
 * list ends. The decoder also takes integers and texts in a wider form than they need, so encoding
 * a decoded list again can give fewer bytes.
 */
#include "layout/ValueListBytes.h"

#include <limits>
#include <string>

namespace vl::layout {

namespace {

// These numbers are written into the stored bytes, so changing one makes values encoded earlier
// unreadable.
enum Tag : quint8
{
    tagEndList = 0,
    tagBeginList = 1,
    tagInt8 = 2,
    tagInt16 = 3,
    tagInt32 = 4,
    tagShortText = 6,
    tagLongText = 12
};

// The lowest byte goes first: 300 (0x012C) with size 2 is written as 2C 01.
void AppendLittleEndian(QByteArray &out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The ranges are those of signed types, so 127 takes one byte, 128 and -129 take two, and 32768
// takes four.
void AppendInteger(QByteArray &out, qint32 value)
{
    if (value >= std::numeric_limits<qint8>::min() && value <= std::numeric_limits<qint8>::max()) {
        out += static_cast<char>(tagInt8);
        AppendLittleEndian(out, static_cast<quint32>(value), 1);
    } else if (value >= std::numeric_limits<qint16>::min() &&
               value <= std::numeric_limits<qint16>::max()) {
        out += static_cast<char>(tagInt16);
        AppendLittleEndian(out, static_cast<quint32>(value), 2);
    } else {
        out += static_cast<char>(tagInt32);
        AppendLittleEndian(out, static_cast<quint32>(value), 4);
    }
}

void AppendText(QByteArray &out, const QByteArray &text)
{
    // One length byte counts up to 255, so a text of 256 bytes is the first to need the long form.
    if (text.size() < 256) {
        out += static_cast<char>(tagShortText);
        AppendLittleEndian(out, static_cast<quint32>(text.size()), 1);
    } else {
        out += static_cast<char>(tagLongText);
        AppendLittleEndian(out, static_cast<quint32>(text.size()), 4);
    }
    out += text;
}

// Reads the byte form with a bounds check before every access.
class ByteScanner
{
public:
    // Only a reference to the bytes is kept, so they must outlive the scanner.
    ByteScanner(const QByteArray &bytes, qsizetype from) : bytes_(bytes), pos_(from) {}

    qsizetype Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }

    void Require(qsizetype count, const std::string &what) const
    {
        // Comparing with the bytes left, instead of adding count to pos_, keeps a huge stored
        // length from overflowing the sum.
        if (count > bytes_.size() - pos_)
            throw EValueListError("Expected " + what + " at byte " + std::to_string(pos_) +
                                  ", but the value ends there");
    }

    quint8 Tag(const std::string &what)
    {
        Require(1, what);
        return static_cast<quint8>(bytes_[pos_++]);
    }

    quint32 Unsigned(int size, const std::string &what)
    {
        Require(size, what);
        quint32 value = 0;
        // Going through quint8 first matters where char is signed: a byte such as FE would
        // otherwise be widened to a negative number and fill the higher bits.
        for (int i = 0; i < size; ++i)
            value |= quint32(static_cast<quint8>(bytes_[pos_++])) << (8 * i);
        return value;
    }

    qint32 Signed(int size, const std::string &what)
    {
        const quint32 raw = Unsigned(size, what);
        // For the single byte FE this is 24: the shift left gives FE000000, and the shift back
        // down gives -2. For four bytes it is 0 and the value stays as read.
        const int unusedBits = 32 - 8 * size;
        // Sign-extend from the stored width.
        return static_cast<qint32>(raw << unusedBits) >> unusedBits;
    }

    QByteArray Bytes(quint32 count)
    {
        // Checked before the copy, because mid would quietly return a shorter text when the stored
        // length runs past the end.
        Require(static_cast<qsizetype>(count), std::to_string(count) + " text bytes");
        QByteArray text = bytes_.mid(pos_, static_cast<qsizetype>(count));
        pos_ += static_cast<qsizetype>(count);
        return text;
    }

private:
    const QByteArray &bytes_;
    qsizetype pos_;
};

} // namespace

QByteArray EncodeValueListBytes(const TValueList &items)
{
    QByteArray out;
    for (const TValueItem &item : items) {
        switch (item.kind) {
        case TValueItem::BeginList:
            out += static_cast<char>(tagBeginList);
            break;
        case TValueItem::EndList:
            out += static_cast<char>(tagEndList);
            break;
        case TValueItem::Integer:
            AppendInteger(out, item.integer);
            break;
        case TValueItem::Text:
            AppendText(out, item.text);
            break;
        }
    }
    return out;
}

TValueList DecodeValueListBytes(const QByteArray &bytes, qsizetype from, qsizetype *end)
{
    ByteScanner scanner(bytes, from);
    TValueList items;
    const qsizetype start = scanner.Position();
    if (scanner.Tag("the list start tag 1") != tagBeginList)
        throw EValueListError("Expected the list start tag 1 at byte " + std::to_string(start));
    items.push_back({TValueItem::BeginList, 0, {}});
    int depth = 1;
    // Nested lists stay flat in the result: the bytes 1 1 0 0 give two begin items and two end
    // items, and the depth goes 1, 2, 1, 0.
    while (depth > 0) {
        // Remembered before Tag moves on, so that the error for an unknown tag names the byte the
        // tag itself stands at.
        const qsizetype at = scanner.Position();
        switch (scanner.Tag("an item or the end tag 0")) {
        case tagEndList:
            items.push_back({TValueItem::EndList, 0, {}});
            --depth;
            break;
        case tagBeginList:
            items.push_back({TValueItem::BeginList, 0, {}});
            ++depth;
            break;
        case tagInt8:
            items.push_back({TValueItem::Integer, scanner.Signed(1, "a 1-byte integer"), {}});
            break;
        case tagInt16:
            items.push_back({TValueItem::Integer, scanner.Signed(2, "a 2-byte integer"), {}});
            break;
        case tagInt32:
            items.push_back({TValueItem::Integer, scanner.Signed(4, "a 4-byte integer"), {}});
            break;
        case tagShortText:
            items.push_back(
                {TValueItem::Text, 0, scanner.Bytes(scanner.Unsigned(1, "a text length byte"))});
            break;
        case tagLongText:
            items.push_back(
                {TValueItem::Text, 0, scanner.Bytes(scanner.Unsigned(4, "a 4-byte text length"))});
            break;
        default:
            throw EValueListError("Expected an integer, a text, a list or the end tag 0 at byte " +
                                  std::to_string(at) + ", found the unknown tag " +
                                  std::to_string(static_cast<quint8>(bytes[at])));
        }
    }
    // The stored position can serve as `from` of the next call, which lets a caller read lists
    // that follow one another.
    if (end)
        *end = scanner.Position();
    else if (!scanner.AtEnd())
        throw EValueListError("Expected nothing after the end of the list at byte " +
                              std::to_string(scanner.Position()));
    return items;
}

} // namespace vl::layout
