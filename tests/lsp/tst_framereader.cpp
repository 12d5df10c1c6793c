/*
 * Feeds byte streams to FrameReader and checks which bodies come out, what is logged and how much
 * the reader holds. Most tests go through Read, which feeds pieces in order and empties the reader
 * after each. One table lists header forms that must pass without a log line, another lists bad
 * frames that must cost one log line and leave the next frames intact. The last test takes the
 * output of FramedMessage apart by hand and then sends it through the reader.
 */
#include "app/lsp/protocol/FrameReader.h"
#include "app/lsp/protocol/MessageWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using vl::lsp::FrameReader;

namespace {

// The largest body the readers here accept. The table of bad frames expects this number in a log
// text, so change both together.
constexpr qint64 kLargest = 4096;

struct Reading
{
    QList<QByteArray> bodies;
    QStringList log;
};

// Feeds the pieces one after the other and collects every body and log line.
Reading Read(const QList<QByteArray> &pieces, FrameReader *kept = nullptr)
{
    Reading reading;
    FrameReader own(kLargest, [&](const QString &line) { reading.log << line; });
    // A kept reader reports to its own log function, so the log in the returned Reading then stays
    // empty.
    FrameReader &reader = kept ? *kept : own;
    for (const QByteArray &piece : pieces) {
        reader.Feed(piece);
        // One piece can complete several frames, so Next is asked until it has none left.
        while (const std::optional<QByteArray> body = reader.Next())
            reading.bodies << *body;
    }
    return reading;
}

QByteArray Frame(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class TestFrameReader : public QObject
{
    Q_OBJECT

private slots:
    void splitAtEveryByteBoundary();
    void headerForms_data();
    void headerForms();
    void badFramesAreSkipped_data();
    void badFramesAreSkipped();
    void holdsLittleWhateverComes();
    void writerFramesExactUtf8Length();
};

void TestFrameReader::splitAtEveryByteBoundary()
{
    // The empty body in the middle is a frame of length 0, which must come out as a body and not
    // be dropped.
    const QList<QByteArray> bodies = {R"({"jsonrpc":"2.0","id":1,"method":"initialize"})", "",
                                      R"({"text":"é€😀\r\n"})"};
    // No blank line follows the type, so it belongs to the header of the first frame.
    QByteArray stream = "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n" +
                        Frame(bodies[0]) + Frame(bodies[1]) + Frame(bodies[2]);
    // Both ends are included, so an empty piece is fed as well. The cuts fall inside the header's
    // line ends, the digits and the bytes of the emoji.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        const Reading reading = Read({stream.left(cut), stream.mid(cut)});
        QCOMPARE(reading.bodies, bodies);
        QVERIFY2(reading.log.isEmpty(), qPrintable(reading.log.join('\n')));
    }
    // A piece for each byte, so that every header and body is gathered over many calls.
    QList<QByteArray> bytes;
    for (const char c : stream)
        bytes << QByteArray(1, c);
    QCOMPARE(Read(bytes).bodies, bodies);
}

void TestFrameReader::headerForms_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::newRow("name in any case") << QByteArray("content-LENGTH: 2\r\n\r\n{}");
    QTest::newRow("blanks around the value") << QByteArray("Content-Length:\t 2 \r\n\r\n{}");
    QTest::newRow("type after length")
        << QByteArray("Content-Length: 2\r\nContent-Type: x\r\n\r\n{}");
    QTest::newRow("unknown header") << QByteArray("X-Note: a:b\r\nContent-Length: 2\r\n\r\n{}");
    QTest::newRow("line feeds alone") << QByteArray("Content-Length: 2\n\n{}");
    // The stray line break is passed over and does not count as an empty header.
    QTest::newRow("blank line before") << QByteArray("\r\nContent-Length: 2\r\n\r\n{}");
    QTest::newRow("leading zeros") << QByteArray("Content-Length: 0002\r\n\r\n{}");
    // Repeating the same number is harmless; two different ones are a bad frame in the other
    // table.
    QTest::newRow("same length twice")
        << QByteArray("Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}");
}

void TestFrameReader::headerForms()
{
    QFETCH(QByteArray, stream);
    const Reading reading = Read({stream});
    QCOMPARE(reading.bodies, QList<QByteArray>{"{}"});
    QCOMPARE(reading.log, QStringList());
}

void TestFrameReader::badFramesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("logged");
    // The eight-byte body of unknown length has to be skipped too, until the next header is found.
    QTest::newRow("no Content-Length")
        << QByteArray("Content-Type: x\r\n\r\n{\"a\":1}") << "without Content-Length";
    QTest::newRow("negative") << QByteArray("Content-Length: -5\r\n\r\n{}") << "negative";
    QTest::newRow("not a number") << QByteArray("Content-Length: 1e3\r\n\r\n{}") << "not a number";
    QTest::newRow("empty length") << QByteArray("Content-Length:\r\n\r\n") << "empty";
    // 4097 bytes, one more than allowed, and all of them really follow.
    QTest::newRow("past the largest body")
        << (Frame(QByteArray(kLargest + 1, 'x'))) << "more than the 4096";
    // More digits than 64 bits can hold, so it must be reported as too large and not wrap round to
    // some small number.
    QTest::newRow("absurd") << QByteArray("Content-Length: 99999999999999999999999999\r\n\r\n{}")
                            << "more than";
    QTest::newRow("header line too long")
        << QByteArray("X-Long: " + QByteArray(3000, 'y') + "\r\n\r\n") << "header line longer";
    // Each line is only 8 bytes long, but 3000 of them make 24000 bytes, so it is the block's
    // limit that is met.
    QTest::newRow("header block too long")
        << QByteArray(QByteArray("X-A: b\r\n").repeated(3000) + "\r\n") << "header block longer";
    QTest::newRow("no colon") << QByteArray("Content-Length 2\r\n\r\n{}") << "without a colon";
    QTest::newRow("two lengths") << QByteArray("Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}x")
                                 << "two different";
}

void TestFrameReader::badFramesAreSkipped()
{
    QFETCH(QByteArray, bad);
    QFETCH(QString, logged);
    const QByteArray good = R"({"id":2})";
    // Whole, and in pieces of 7 bytes.
    const QByteArray stream = bad + Frame(good) + Frame(good);
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < stream.size(); i += 7)
        pieces << stream.mid(i, 7);
    for (const QList<QByteArray> &feed : {QList<QByteArray>{stream}, pieces}) {
        const Reading reading = Read(feed);
        QCOMPARE(reading.bodies, (QList<QByteArray>{good, good}));
        // One line for each bad frame, however many pieces it comes in; skipping must not log
        // again with every piece.
        QCOMPARE(reading.log.size(), 1);
        QVERIFY2(reading.log.front().contains(logged), qPrintable(reading.log.front()));
    }
}

void TestFrameReader::holdsLittleWhateverComes()
{
    // A body that says it is huge, a header line that never ends, endless garbage: what the
    // reader holds stays at the size of its largest body.
    Reading reading;
    // One reader takes all the streams, so each begins in the state the one before has left.
    FrameReader reader(kLargest, [&](const QString &line) { reading.log << line; });
    // The last stream announces 4000 bytes and brings 3999, so it never completes a body.
    const QList<QByteArray> streams = {
        "Content-Type: " + QByteArray(1 << 20, 'z'), QByteArray(1 << 20, '\n'),
        "Content-Length: 1000000000\r\n\r\n", "Content-Length: 40" + QByteArray(100, '0') + "\r\n",
        "Content-Length: 4000\r\n\r\n" + QByteArray(3999, '{')};
    for (const QByteArray &stream : streams) {
        for (qsizetype i = 0; i < stream.size(); i += 4096) {
            reader.Feed(
                QByteArrayView(stream).sliced(i, std::min<qsizetype>(4096, stream.size() - i)));
            // Next is not called in between, so Feed alone has to stay within 2 * 4096 = 8192
            // bytes while a megabyte passes through.
            QVERIFY(reader.Held() <= 2 * kLargest);
        }
    }
    QCOMPARE(reader.Next(), std::nullopt);
    QCOMPARE(reading.log.size(), 3);
}

void TestFrameReader::writerFramesExactUtf8Length()
{
    // The first three characters are 4 UTF-16 units but 2 + 3 + 4 = 9 bytes, so a length counted
    // in characters would be too small.
    const QJsonObject message{{"text", QStringLiteral("é€😀\r\n\"")}};
    const QByteArray frame = vl::lsp::FramedMessage(message);
    const qsizetype headerEnd = frame.indexOf("\r\n\r\n");
    QVERIFY(frame.startsWith("Content-Length: "));
    const QByteArray body = frame.mid(headerEnd + 4);
    // "Content-Length: " is 16 characters long, so the number stands between there and the blank
    // line.
    QCOMPARE(frame.mid(16, headerEnd - 16).toLongLong(), body.size());
    QCOMPARE(QJsonDocument::fromJson(body).object(), message);
    QVERIFY(body.contains("é€😀")); // UTF-8, not escapes
    // Two frames back to back come apart correctly only if the length is exact.
    QCOMPARE(Read({frame + frame}).bodies, (QList<QByteArray>{body, body}));
}

QTEST_APPLESS_MAIN(TestFrameReader)
#include "tst_framereader.moc"
