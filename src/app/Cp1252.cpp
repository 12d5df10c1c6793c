#include "Cp1252.h"

#include <array>

namespace vl {
namespace {

// Codes 0x80 to 0x9F; 0 marks the five codes that Windows-1252 leaves undefined, which
// are shown as the control character of the same code so that they survive an edit.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t UnicodeOf(unsigned char code)
{
    if (code >= 0x80 && code <= 0x9F) {
        char16_t mapped = kHighControls[code - 0x80];
        return mapped != 0 ? mapped : char16_t(code);
    }
    return char16_t(code);
}

char ByteOf(char16_t unicode)
{
    if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF))
        return char(unicode);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        char16_t mapped = kHighControls[i];
        if (mapped == unicode || (mapped == 0 && unicode == 0x80 + i))
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QString DecodeCp1252(const std::string &bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (char byte : bytes)
        *out++ = QChar(UnicodeOf(static_cast<unsigned char>(byte)));
    return text;
}

std::string EncodeCp1252(const QString &text)
{
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A character outside the basic plane is one "?", not two.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.push_back(ch.isSurrogate() ? '?' : ByteOf(ch.unicode()));
    }
    return bytes;
}

} // namespace vl
