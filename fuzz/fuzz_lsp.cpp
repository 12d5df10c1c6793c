// Arbitrary bytes from a client, through the message reader and the dispatcher to the open
// documents and the analyses (a stand-in analyser). The first byte picks how: even, the bytes
// are the stream as it comes; odd, they are message bodies separated by NUL bytes, each framed
// as it should be, after an "initialize" (so that the bodies reach the handlers). Whatever
// comes, every byte the server writes must be a well-framed JSON-RPC message.
#include "app/lsp/LanguageServer.h"
#include "app/lsp/protocol/FrameReader.h"
#include "app/lsp/protocol/MessageWriter.h"
#include "app/lsp/protocol/ServerLog.h"
#include "lsp/FakeAnalyser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kLargestMessage = 1 << 16;

QByteArray Framed(QByteArrayView body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body.toByteArray();
}

void Fail(const char *why, const QByteArray &what)
{
    std::fprintf(stderr, "%s: %s\n", why, what.left(200).constData());
    std::abort();
}

// Every byte written is a frame holding a JSON-RPC 2.0 object.
void CheckOutput(const QByteArray &output)
{
    vl::lsp::FrameReader reader(1 << 30, [&](const QString &line) {
        Fail("the server wrote a broken frame", line.toUtf8());
    });
    reader.Feed(output);
    while (const std::optional<QByteArray> body = reader.Next()) {
        QJsonParseError error;
        const QJsonDocument message = QJsonDocument::fromJson(*body, &error);
        if (error.error != QJsonParseError::NoError || !message.isObject() ||
            message.object().value(QStringLiteral("jsonrpc")) != QStringLiteral("2.0"))
            Fail("the server wrote something else than a JSON-RPC message", *body);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool bodies = data[0] % 2 == 1;
    const QByteArrayView input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    QBuffer output;
    output.open(QIODevice::WriteOnly);
    {
        FakeAnalyser analyser;
        vl::lsp::ServerLog log(nullptr);
        vl::lsp::MessageWriter writer(output);
        vl::lsp::LanguageServerOptions options;
        options.memoryBudget = kLargestMessage;
        options.pause = std::chrono::milliseconds(0);
        vl::lsp::LanguageServer server(writer, log, analyser, options);
        vl::lsp::FrameReader reader(kLargestMessage, {});

        QByteArray stream;
        if (bodies) {
            stream = Framed(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
            qsizetype start = 0;
            for (qsizetype i = 0; i <= input.size(); ++i) {
                if (i == input.size() || input[i] == '\0') {
                    stream += Framed(input.sliced(start, i - start));
                    start = i + 1;
                }
            }
        } else {
            stream = input.toByteArray();
        }
        // In pieces, as a pipe delivers them.
        for (qsizetype i = 0; i < stream.size() && !server.Ended(); i += 61) {
            reader.Feed(
                QByteArrayView(stream).sliced(i, std::min<qsizetype>(61, stream.size() - i)));
            while (!server.Ended()) {
                const std::optional<QByteArray> body = reader.Next();
                if (!body)
                    break;
                server.Receive(*body);
            }
        }
        server.Stop();
    }
    CheckOutput(output.data());
    return 0;
}
