/*
 * Serves one client from start to end: bytes read from the input are cut into message bodies, each
 * handed to the server on this same thread, until the server has ended or the input gives out. The
 * analyses are stopped before the exit status is taken and logged. The second function rearranges
 * the process's standard streams first and then runs the same loop on them.
 */
#include "app/lsp/RunLanguageServer.h"

#include "app/desktop/Version.h"
#include "app/lsp/LanguageServer.h"
#include "app/lsp/protocol/FileDescriptorDevice.h"
#include "app/lsp/protocol/FrameReader.h"
#include "app/lsp/protocol/MessageWriter.h"
#include "app/lsp/protocol/ServerLog.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace vl::lsp {

int RunLanguageServer(QIODevice &in, QIODevice &out, ThemeAnalyser &analyser,
                      const LanguageServerOptions &options)
{
    // The log is given a bare pointer to this device, so the device is declared first and
    // destroyed after it.
    std::unique_ptr<QIODevice> logDevice;
    if (options.logFile.isEmpty()) {
        logDevice = std::make_unique<FileDescriptorDevice>(STDERR_FILENO);
        logDevice->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        auto file = std::make_unique<QFile>(options.logFile);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "vlanalyse: cannot open the log file %s: %s\n",
                         qPrintable(options.logFile), qPrintable(file->errorString()));
            return kServerUnusable;
        }
        logDevice = std::move(file);
    }
    ServerLog log(logDevice.get());
    log.Write(QStringLiteral("vlanalyse %1 serving the language server protocol")
                  .arg(QString::fromLatin1(kProgramVersion)));

    MessageWriter writer(out);
    LanguageServer server(writer, log, analyser, options);
    FrameReader reader(static_cast<qint64>(options.LargestMessage()),
                       [&log](const QString &line) { log.Write(line); });
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (!server.Ended()) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        // A device whose read does not block gives 0 while nothing has come. Waiting without a
        // time limit and reading again tells that apart from the end of the input, where the wait
        // fails.
        if (read == 0 && in.waitForReadyRead(-1))
            continue;
        if (read <= 0) {
            log.Write(QStringLiteral("The input ended"));
            break;
        }
        reader.Feed(QByteArrayView(buffer.constData(), read));
        // One read may bring several messages or just part of one, so bodies are taken until the
        // reader has none. Whatever follows an "exit" in the buffer is not handed on.
        while (!server.Ended()) {
            const std::optional<QByteArray> body = reader.Next();
            if (!body)
                break;
            server.Receive(*body);
        }
    }
    if (writer.Failed())
        log.Write(QStringLiteral("The output to the client failed"));
    server.Stop();
    const int status = server.ExitStatus();
    log.Write(QStringLiteral("Stopped with status %1").arg(status));
    return status;
}

int RunLanguageServerOnStandardStreams(ThemeAnalyser &analyser,
                                       const LanguageServerOptions &options)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);
    // The protocol gets a descriptor of its own; descriptor 1 then leads to standard error.
    const int protocol = ::dup(STDOUT_FILENO);
    // The output must be duplicated before dup2 points descriptor 1 elsewhere, or the way to the
    // client would be lost.
    if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("vlanalyse: standard output");
        return kServerUnusable;
    }
    FileDescriptorDevice in(STDIN_FILENO);
    FileDescriptorDevice out(protocol);
    in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const int status = RunLanguageServer(in, out, analyser, options);
    ::close(protocol);
    return status;
}

} // namespace vl::lsp
