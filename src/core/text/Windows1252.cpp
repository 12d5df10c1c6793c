/*
 * Converts between Windows-1252 bytes and Unicode text, and folds letter case on the bytes. Codes
 * 0x80 to 0x9F go through one table, read by index to decode and searched by value to encode, so
 * both directions agree; other bytes equal their code.
 */
#include "core/text/Windows1252.h"

#include <QList>

#include <array>
#include <utility>

namespace vl {

namespace {

// Codes 0x80 to 0x9F; the five unassigned codes keep their own value.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t DecodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControlRange[byte - 0x80];
    return byte;
}

} // namespace

std::optional<unsigned char> Windows1252Code(char32_t code)
{
    // The position in the table gives the byte: U+20AC stands at 0 and gives 0x80, U+0161 at 26
    // and gives 0x9A.
    for (size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == code)
            return static_cast<unsigned char>(0x80 + i);
    }
    // U+0080 is turned away here, as byte 0x80 already means U+20AC.
    if (code < 0x100 && !(code >= 0x80 && code <= 0x9F))
        return static_cast<unsigned char>(code);
    return std::nullopt;
}

namespace {

// The capitals whose small letter lies elsewhere than 32 codes on.
constexpr std::array<std::pair<unsigned char, unsigned char>, 4> kOtherCapitals = {
    {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}}};

std::array<unsigned char, 256> MakeFoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<unsigned char>(byte);
    for (int byte = 'A'; byte <= 'Z'; ++byte)
        table[byte] = static_cast<unsigned char>(byte + 32);
    // 0xC4 becomes 0xE4, while 0xD7, inside the range but no letter, stays as it is.
    for (int byte = 0xC0; byte <= 0xDE; ++byte) {
        if (byte != 0xD7)
            table[byte] = static_cast<unsigned char>(byte + 32);
    }
    for (const auto &[capital, small] : kOtherCapitals)
        table[capital] = small;
    return table;
}

} // namespace

unsigned char FoldCase1252(unsigned char byte)
{
    static const std::array<unsigned char, 256> table = MakeFoldTable();
    return table[byte];
}

bool IsWindows1252Text(const QString &text)
{
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is looked up once, as a whole.
    for (const uint code : text.toUcs4()) {
        if (!Windows1252Code(code))
            return false;
    }
    return true;
}

QString DecodeWindows1252(std::string_view bytes)
{
    // One byte gives one QChar, so the size is known beforehand and the loop fills each place.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(DecodeByte(static_cast<unsigned char>(bytes[i])));
    return text;
}

std::string EncodeWindows1252(const QString &text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    // A character of two UTF-16 units without a code becomes a single "?".
    for (const uint code : text.toUcs4())
        bytes.push_back(static_cast<char>(Windows1252Code(code).value_or('?')));
    return bytes;
}

} // namespace vl
