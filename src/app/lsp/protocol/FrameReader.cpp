/*
 * Splits an incoming byte stream into message bodies with a state machine. Feed hands the
 * remaining data to the reader of the current state, which returns how many bytes it took. The
 * empty line after the headers leads from Header to Body, a complete body leads back to Header,
 * and BadFrame leads to Skip until the next header name turns up. Unfinished lines and bodies wait
 * in line_ and body_ between calls, so a piece may end at any byte. Finished bodies queue in
 * bodies_ until Next takes them.
 */
#include "app/lsp/protocol/FrameReader.h"

#include <algorithm>

namespace vl::lsp {

namespace {

// Lower case; no proper prefix of it is also a suffix, so a mismatch restarts the match.
constexpr QByteArrayView kContentLength = "content-length";

char Lower(char c)
{
    // ASCII letters alone change, whatever the locale; digits and '-' pass through, so
    // "Content-Length" becomes "content-length".
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

bool SameIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// A header value as the log shows it: printable ASCII, cut short.
QString Shown(QByteArrayView value)
{
    QString text;
    // Bytes from 0x80 up become '?' too: as a signed char they are negative and fail the first
    // test, as an unsigned one they fail the second.
    for (const char c : value.first(std::min<qsizetype>(value.size(), 40)))
        text += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'?');
    return QStringLiteral("\"%1%2\"")
        .arg(text, value.size() > 40 ? QStringLiteral("...") : QString());
}

} // namespace

FrameReader::FrameReader(qint64 largestBody, Log log)
    : largestBody_(largestBody), log_(std::move(log))
{
}

void FrameReader::Feed(QByteArrayView data)
{
    // Ends because each reader takes at least one byte of non-empty data; Body keeps to this since
    // a body of length 0 is finished in EndOfHeaders and never waits here.
    while (!data.isEmpty()) {
        qsizetype used = 0;
        switch (state_) {
        case State::Header:
            used = ReadHeader(data);
            break;
        case State::Body:
            used = ReadBody(data);
            break;
        case State::Skip:
            used = Skip(data);
            break;
        }
        data = data.sliced(used);
    }
}

std::optional<QByteArray> FrameReader::Next()
{
    if (bodies_.empty())
        return std::nullopt;
    QByteArray body = std::move(bodies_.front());
    bodies_.pop_front();
    return body;
}

qsizetype FrameReader::Held() const
{
    // The two working buffers count by capacity, as body_ may have reserved more than has arrived.
    qsizetype held = line_.capacity() + body_.capacity();
    for (const QByteArray &body : bodies_)
        held += body.size();
    return held;
}

qsizetype FrameReader::ReadHeader(QByteArrayView data)
{
    const qsizetype end = data.indexOf('\n');
    const qsizetype used = end < 0 ? data.size() : end + 1;
    blockBytes_ += used;
    // Tested before the append, so an overlong line is never stored. The 2 leaves room for CR LF:
    // with 1000 bytes held, a piece of 26 still passes and one of 27 does not.
    if (line_.size() + used > kLongestHeaderLine + 2) {
        BadFrame(QStringLiteral("a header line longer than %1 bytes").arg(kLongestHeaderLine));
        return used;
    }
    if (blockBytes_ > kLongestHeaderBlock) {
        BadFrame(QStringLiteral("a header block longer than %1 bytes").arg(kLongestHeaderBlock));
        return used;
    }
    line_.append(data.first(end < 0 ? used : end));
    if (end < 0)
        return used;
    QByteArrayView line(line_);
    // Looked for in the joined line, so a CR that came at the end of an earlier piece is dropped
    // as well.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        line_.clear();
        if (blockStarted_)
            EndOfHeaders();
        else
            blockBytes_ = 0; // a blank line between messages carries nothing
        return used;
    }
    blockStarted_ = true;
    HeaderLine(line);
    line_.clear();
    return used;
}

void FrameReader::HeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) {
        BadFrame(QStringLiteral("a header line without a colon: %1").arg(Shown(line)));
        return;
    }
    if (!SameIgnoringCase(Trimmed(line.first(colon)), kContentLength))
        return; // Content-Type and any other header: nothing to do with them
    // The view points into line_, which BadFrame clears; each message text is therefore built
    // before that call and the method returns right after it.
    const QByteArrayView value = Trimmed(line.sliced(colon + 1));
    if (value.startsWith('-')) {
        BadFrame(QStringLiteral("a negative Content-Length %1").arg(Shown(value)));
        return;
    }
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            BadFrame(QStringLiteral("a Content-Length that is not a number: %1").arg(Shown(value)));
            return;
        }
        // Checked digit by digit, so a long run of digits stops early instead of overflowing: with
        // a limit of 100, "1000" gives 1, 10, 100, then 1000 and is refused.
        length = length * 10 + (c - '0');
        if (length > largestBody_) {
            BadFrame(QStringLiteral("a Content-Length of %1 bytes, more than the %2 a message "
                                    "may have")
                         .arg(Shown(value))
                         .arg(largestBody_));
            return;
        }
    }
    // Without this test an empty value would leave length at 0 and pass for an empty body.
    if (value.isEmpty()) {
        BadFrame(QStringLiteral("an empty Content-Length"));
        return;
    }
    // The same length given twice is accepted.
    if (contentLength_ && *contentLength_ != length) {
        BadFrame(QStringLiteral("two different Content-Length headers"));
        return;
    }
    contentLength_ = length;
}

void FrameReader::EndOfHeaders()
{
    if (!contentLength_) {
        BadFrame(QStringLiteral("a header block without Content-Length"));
        return;
    }
    body_.clear();
    // Reserves 64 KB at most, so an announced length alone does not claim the memory; body_ grows
    // as bytes arrive.
    body_.reserve(static_cast<qsizetype>(std::min<qint64>(*contentLength_, 64 * 1024)));
    // A length of 0 is completed at once: Feed calls ReadBody only when bytes are left, so the
    // empty body would otherwise wait for the next message.
    state_ = State::Body;
    if (*contentLength_ == 0)
        ReadBody({});
}

qsizetype FrameReader::ReadBody(QByteArrayView data)
{
    // Takes no more than the body still lacks; with 10 announced, 7 held and 8 arriving, 3 are
    // taken and 5 go back to Feed as the next header.
    const qsizetype used =
        static_cast<qsizetype>(std::min<qint64>(*contentLength_ - body_.size(), data.size()));
    body_.append(data.first(used));
    if (body_.size() == *contentLength_) {
        bodies_.push_back(std::move(body_));
        body_ = QByteArray();
        StartBlock();
    }
    return used;
}

qsizetype FrameReader::Skip(QByteArrayView data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = Lower(data[i]);
        // 'c' occurs only at the start of the name, so after a mismatch a new match can begin at
        // this byte or later. matched_ outlives the call, which lets the name span two pieces.
        if (c == kContentLength[matched_])
            ++matched_;
        else
            matched_ = c == kContentLength[0] ? 1 : 0;
        if (matched_ == kContentLength.size()) {
            StartBlock();
            // Puts the matched name back as the start of a header line, in lower case; ReadHeader
            // then appends the rest, such as ": 12", and the line is read like any other.
            line_ = kContentLength.toByteArray();
            blockStarted_ = true;
            blockBytes_ = line_.size();
            return i + 1;
        }
    }
    return data.size();
}

void FrameReader::BadFrame(const QString &why)
{
    if (log_)
        log_(QStringLiteral("Skipped a message with %1; reading on from the next "
                            "Content-Length header")
                 .arg(why));
    // StartBlock sets the state to Header, so Skip has to be set after it.
    StartBlock();
    state_ = State::Skip;
    matched_ = 0;
}

void FrameReader::StartBlock()
{
    state_ = State::Header;
    line_.clear();
    line_.squeeze();
    blockBytes_ = 0;
    blockStarted_ = false;
    contentLength_.reset();
}

} // namespace vl::lsp
