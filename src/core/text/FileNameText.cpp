/*
 * Converts file names between bytes and text. Both readers decode a wholly UTF-8 name in one go;
 * otherwise SplitUtf8 cuts it into valid runs and stray bytes, and each reader supplies its own
 * way to turn a stray byte into a character. FileNameBytes undoes the lossless form only: a byte
 * shown as its Windows-1252 character comes back as that character's UTF-8.
 */
#include "core/text/FileNameText.h"

#include "core/text/Windows1252.h"

#include <QByteArrayView>

namespace vl {

namespace {

// Added to a stray byte, which is at least 0x80 because ASCII is valid UTF-8: 0xE9 becomes U+DCE9.
constexpr char16_t kEscapedByteBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is none.
size_t Utf8SequenceLength(std::string_view bytes)
{
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // Only the second byte's range depends on the lead: after 0xE0 it starts at 0xA0, so E0 80 80
    // is refused. Later bytes may be anything from 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

// Hands each longest run of UTF-8 to run and each byte outside UTF-8 to byte, in order.
template <typename Run, typename Byte> void SplitUtf8(std::string_view bytes, Run run, Byte byte)
{
    while (!bytes.empty()) {
        size_t length = 0;
        // The size is tested first because Utf8SequenceLength reads a first byte without asking.
        // For the bytes 61 E9 62 the run is 61, the stray byte E9, and the next round's run 62.
        for (size_t next = 0;
             length < bytes.size() && (next = Utf8SequenceLength(bytes.substr(length))) > 0;)
            length += next;
        run(bytes.substr(0, length));
        if (length < bytes.size())
            byte(static_cast<unsigned char>(bytes[length++]));
        bytes.remove_prefix(length);
    }
}

QString FromUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool IsUtf8(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

} // namespace

QString ReadableFileName(std::string_view bytes)
{
    if (IsUtf8(bytes)) // most names: in one go
        return FromUtf8(bytes);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    SplitUtf8(
        bytes, [&text](std::string_view run) { text += FromUtf8(run); },
        [&text](unsigned char byte) {
            const char single = static_cast<char>(byte);
            text += DecodeWindows1252(std::string_view(&single, 1));
        });
    return text;
}

QString LosslessFileNameText(std::string_view bytes)
{
    if (IsUtf8(bytes))
        return FromUtf8(bytes);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    SplitUtf8(
        bytes, [&text](std::string_view run) { text += FromUtf8(run); },
        [&text](unsigned char byte) { text += QChar(char16_t(kEscapedByteBase + byte)); });
    return text;
}

std::string FileNameBytes(const QString &text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        bytes += text.mid(start, end - start).toUtf8().toStdString();
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A unit after a high surrogate is half of a real character, not an escaped byte: U+1F480
        // is D83D DC80, whose second unit lies in this range.
        const bool escaped = unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF &&
                             (i == 0 || !text[i - 1].isHighSurrogate());
        if (escaped) {
            // The text before the escaped unit goes out first to keep the order; flush then starts
            // the next piece behind that unit.
            flush(i);
            bytes += static_cast<char>(unit - kEscapedByteBase);
        }
    }
    flush(text.size());
    return bytes;
}

} // namespace vl
