/*
 * Turns a value list into readable text and back. The encoder writes items in order and tracks
 * whether the next one needs a blank before it. The decoder looks at one character to choose
 * between a list, a quoted text and a number, lets TextScanner consume it, and stops when the
 * nesting depth returns to zero. Errors name an offset counted from the start of the whole text,
 * also when decoding begins further in.
 */
#include "layout/ValueListText.h"

#include <limits>
#include <string>

namespace vl::layout {

namespace {

// Control characters such as tabs and line breaks count as blanks too. The cast keeps bytes from
// 0x80 on from being negative, and so from passing for blanks.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text it's becomes 'it''s'; all other bytes, line breaks included, are copied unchanged.
QByteArray QuoteText(const QByteArray &text)
{
    QByteArray quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + '\'';
}

// Walks the text form one token at a time.
class TextScanner
{
public:
    TextScanner(const QByteArray &text, qsizetype from) : text_(text), pos_(from) {}

    qsizetype Position() const { return pos_; }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && IsBlank(text_[pos_]))
            ++pos_;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Does no bounds check; callers test AtEnd first.
    char Peek() const { return text_[pos_]; }

    [[noreturn]] void Fail(const std::string &expected) const
    {
        std::string found =
            AtEnd() ? std::string("the end of the text") : "'" + std::string(1, text_[pos_]) + "'";
        throw EValueListError("Expected " + expected + " at offset " + std::to_string(pos_) +
                              ", found " + found);
    }

    void Expect(char c, const std::string &what)
    {
        // Blanks go first, so a failure reports the offset of the unexpected character itself.
        SkipBlanks();
        if (AtEnd() || Peek() != c)
            Fail(what);
        ++pos_;
    }

    // Must be called on a digit or a sign, since the first Peek is not guarded.
    qint32 ReadInteger()
    {
        const qsizetype start = pos_;
        bool negative = false;
        if (Peek() == '-' || Peek() == '+') {
            negative = Peek() == '-';
            ++pos_;
        }
        if (AtEnd() || !IsDigit(Peek()))
            Fail("a digit");
        qint64 magnitude = 0;
        // The negative side reaches one further, so -2147483648 is accepted while 2147483648 is
        // not.
        const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1
                                      : std::numeric_limits<qint32>::max();
        while (!AtEnd() && IsDigit(Peek())) {
            magnitude = magnitude * 10 + (Peek() - '0');
            // Testing after each digit stops a long run of digits before the 64-bit magnitude
            // could overflow.
            if (magnitude > limit)
                throw EValueListError("Integer out of the 32-bit range at offset " +
                                      std::to_string(start));
            ++pos_;
        }
        return static_cast<qint32>(negative ? -magnitude : magnitude);
    }

    QByteArray ReadText()
    {
        const qsizetype start = pos_;
        ++pos_; // opening quote
        QByteArray text;
        for (;;) {
            if (AtEnd())
                throw EValueListError("Expected the closing quote of the text that starts at "
                                      "offset " +
                                      std::to_string(start));
            const char c = text_[pos_++];
            if (c != '\'') {
                text += c;
                continue;
            }
            // A doubled quote stands for one quote in the text, and a single one ends it: 'a''b'
            // reads as a'b.
            if (!AtEnd() && Peek() == '\'') {
                text += '\'';
                ++pos_;
                continue;
            }
            return text;
        }
    }

private:
    const QByteArray &text_;
    qsizetype pos_;
};

} // namespace

QByteArray EncodeValueListText(const TValueList &items)
{
    QByteArray out;
    bool separate = false;
    for (const TValueItem &item : items) {
        if (item.kind == TValueItem::EndList) {
            out += ')';
            separate = true;
            continue;
        }
        // Between two texts the blank is essential: 'a' and 'b' written without it would read back
        // as the single text a'b.
        if (separate)
            out += ' ';
        switch (item.kind) {
        case TValueItem::BeginList:
            out += '(';
            separate = false;
            // Skips the assignment after the switch, so the first item follows the parenthesis
            // directly. A list holding 1, a list of 2, and 3 comes out as (1 (2) 3).
            continue;
        case TValueItem::Integer:
            out += QByteArray::number(item.integer);
            break;
        case TValueItem::Text:
            out += QuoteText(item.text);
            break;
        case TValueItem::EndList:
            break;
        }
        separate = true;
    }
    return out;
}

TValueList DecodeValueListText(const QByteArray &text, qsizetype from, qsizetype *end)
{
    TextScanner scanner(text, from);
    TValueList items;
    scanner.Expect('(', "'(' at the start of a list");
    items.push_back({TValueItem::BeginList, 0, {}});
    int depth = 1;
    while (depth > 0) {
        scanner.SkipBlanks();
        if (scanner.AtEnd())
            scanner.Fail("')' at the end of the list");
        const char c = scanner.Peek();
        if (c == '(') {
            scanner.Expect('(', "'('");
            items.push_back({TValueItem::BeginList, 0, {}});
            ++depth;
        } else if (c == ')') {
            scanner.Expect(')', "')'");
            items.push_back({TValueItem::EndList, 0, {}});
            --depth;
        } else if (c == '\'') {
            items.push_back({TValueItem::Text, 0, scanner.ReadText()});
        } else if (c == '-' || c == '+' || IsDigit(c)) {
            items.push_back({TValueItem::Integer, scanner.ReadInteger(), {}});
        } else {
            scanner.Fail("an integer, a quoted text or ')'");
        }
    }
    // With `end` given, blanks after the closing parenthesis are left for the caller.
    if (end) {
        *end = scanner.Position();
    } else {
        scanner.SkipBlanks();
        if (!scanner.AtEnd())
            scanner.Fail("nothing after the end of the list");
    }
    return items;
}

} // namespace vl::layout
