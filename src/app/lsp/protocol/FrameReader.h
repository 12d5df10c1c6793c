#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace vl::lsp {

// Cuts the client's byte stream, which may arrive in pieces of any size, into message bodies:
// each a header block (lines ended by CR LF, or LF alone; names in any letter case; a
// Content-Length, any Content-Type, other headers ignored), an empty line, then exactly
// Content-Length bytes.
//
// A frame it cannot take (no Content-Length, one that is negative, not a number or larger than
// the largest body, a header line or block too long, a header line without a colon) gives one
// log line; the reader then skips to the next "Content-Length" it meets, which starts the next
// header block. What it holds stays bounded: a header line, and one body of at most the
// largest size.
class FrameReader
{
public:
    using Log = std::function<void(const QString &line)>;

    static constexpr qsizetype kLongestHeaderLine = 1024;
    static constexpr qsizetype kLongestHeaderBlock = 16 * 1024;

    FrameReader(qint64 largestBody, Log log);

    void Feed(QByteArrayView data);
    // The next body read whole, oldest first.
    std::optional<QByteArray> Next();

    // What the reader holds now, waiting bodies included.
    qsizetype Held() const;

private:
    enum class State
    {
        Header,
        Body,
        Skip
    };

    // Consumes header bytes up to the end of a line or of data; returns how many it took.
    qsizetype ReadHeader(QByteArrayView data);
    void HeaderLine(QByteArrayView line);
    void EndOfHeaders();
    qsizetype ReadBody(QByteArrayView data);
    qsizetype Skip(QByteArrayView data);
    void BadFrame(const QString &why);
    void StartBlock();

    qint64 largestBody_;
    Log log_;
    State state_ = State::Header;
    QByteArray line_;
    qsizetype blockBytes_ = 0;
    bool blockStarted_ = false;
    std::optional<qint64> contentLength_;
    QByteArray body_;
    qsizetype matched_ = 0; // of "content-length", while skipping
    std::deque<QByteArray> bodies_;
};

} // namespace vl::lsp
