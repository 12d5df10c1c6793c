/*
 * Starts RunLanguageServer on a thread between two pipes and gives the test the editor's ends. The
 * test's thread does the sending and reading: Send writes to toServer_, and WaitFor calls
 * ReadSome, which passes bytes through reader_ into received_ until a message matches. The
 * server's thread shares only analyser and status_ with it, and status_ is read after the join.
 * The server returns on its own after an exit message or once its input is closed, so a test
 * finishes with WaitForExit or CloseAndWait, or leaves the ending to the destructor.
 */
#pragma once

#include "app/lsp/RunLanguageServer.h"
#include "app/lsp/protocol/FileDescriptorDevice.h"
#include "app/lsp/protocol/FrameReader.h"
#include "app/lsp/protocol/MessageWriter.h"
#include "lsp/DocumentParams.h"
#include "lsp/FakeAnalyser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// The server run in-process on a thread of its own, over two pipes, as an editor runs it:
// the test writes messages into one and reads the server's from the other. The log goes to a
// file the test can read; analyses go to a FakeAnalyser.
class ServerSession
{
public:
    using Match = std::function<bool(const QJsonObject &)>;

    explicit ServerSession(vl::lsp::LanguageServerOptions options = Options())
    {
        // Writing to a pipe whose reader has gone would otherwise end the whole test program by
        // signal. Ignored, the write fails and SendRaw returns. The setting holds for the process,
        // not just for this object.
        std::signal(SIGPIPE, SIG_IGN);
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            qFatal("no pipe");
        // Element 0 of a pipe is its reading end and element 1 its writing end. The test keeps one
        // end of each, and the thread gets the others and closes them.
        toServer_ = input[1];
        fromServer_ = output[0];
        // Replaces any log file the caller put into the options, so that Log finds it.
        options.logFile = logDir_.filePath(QStringLiteral("server.log"));
        // Options and descriptors are captured by value, because the constructor's locals are gone
        // while the thread still runs.
        thread_ = std::thread([this, options, in = input[0], out = output[1]] {
            vl::lsp::FileDescriptorDevice inDevice(in);
            vl::lsp::FileDescriptorDevice outDevice(out);
            inDevice.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            outDevice.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            // The descriptors are closed after the server has returned, so the test then reads an
            // end of file instead of waiting out its timeout.
            status_ = vl::lsp::RunLanguageServer(inDevice, outDevice, analyser, options);
            ::close(in);
            ::close(out);
        });
    }

    ~ServerSession()
    {
        // Both calls must come before the join: the server has to see the end of its input, and an
        // analysis that a test still holds has to go on, or the join could wait forever. The
        // thread is no longer joinable when the test has already waited for the exit.
        CloseInput();
        analyser.Release();
        if (thread_.joinable())
            thread_.join();
        ::close(fromServer_);
    }

    static vl::lsp::LanguageServerOptions Options()
    {
        vl::lsp::LanguageServerOptions options;
        // A test that needs another pause or budget changes the returned copy before handing it to
        // the constructor. The budget here is 1 << 20 = 1048576 bytes.
        options.pause = std::chrono::milliseconds(20);
        options.memoryBudget = 1 << 20;
        return options;
    }

    void SendRaw(const QByteArray &bytes)
    {
        // A pipe may take fewer bytes than offered, so the rest is offered again. An error ends
        // the loop silently; the test notices by the answer that does not come.
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written =
                ::write(toServer_, bytes.constData() + sent, size_t(bytes.size() - sent));
            if (written <= 0)
                return;
            sent += written;
        }
    }
    void Send(const QJsonObject &message) { SendRaw(vl::lsp::FramedMessage(message)); }

    int Request(const QString &method, const QJsonValue &params = QJsonObject())
    {
        const int id = ++lastId_;
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return id;
    }
    void Notify(const QString &method, const QJsonValue &params = QJsonObject())
    {
        Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    // The first message received since the start that matches, waiting up to timeout for it.
    std::optional<QJsonObject> WaitFor(const Match &match, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (size_t checked = 0;;) {
            for (; checked < received_.size(); ++checked) {
                if (match(received_[checked]))
                    return received_[checked];
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            // With a timeout of 0 only messages received earlier are searched and nothing is read,
            // which is how tests ask whether something has been published so far.
            if (left.count() <= 0 || !ReadSome(int(left.count())))
                return std::nullopt;
        }
    }
    // The answer to request id, or an empty object after five seconds.
    QJsonObject Answer(int id)
    {
        // A request from the server could bear the same number; its method tells it from an
        // answer.
        return WaitFor([id](const QJsonObject &message) {
                   return message.value("id") == QJsonValue(id) && !message.contains("method");
               })
            .value_or(QJsonObject());
    }
    // The error code of the answer to request id, or 0.
    int ErrorOf(int id) { return Answer(id).value("error").toObject().value("code").toInt(); }
    // The diagnostics published for uri at version (any version when -1).
    std::optional<QJsonObject> Diagnostics(const QString &uri, int version = -1,
                                           int timeoutMs = 5000)
    {
        // Gives the whole message, and the oldest that matches when several do. With version -1 a
        // message without a version matches too.
        return WaitFor(
            [&](const QJsonObject &message) {
                const QJsonObject params = message.value("params").toObject();
                return message.value("method") == "textDocument/publishDiagnostics" &&
                       params.value("uri") == uri &&
                       (version < 0 || params.value("version") == QJsonValue(version));
            },
            timeoutMs);
    }

    QJsonObject Initialize(const QJsonObject &params = {{"capabilities", QJsonObject()}})
    {
        const QJsonObject answer = Answer(Request("initialize", params));
        Notify("initialized");
        return answer;
    }
    void Open(const QString &uri, const QString &text, int version = 1)
    {
        Notify("textDocument/didOpen", DidOpenParams(uri, text, version));
    }
    void Change(const QString &uri, int version, const QJsonArray &changes)
    {
        Notify("textDocument/didChange", DidChangeParams(uri, version, changes));
    }

    void CloseInput()
    {
        if (toServer_ >= 0)
            ::close(toServer_);
        // The destructor calls this again after CloseAndWait. The -1 keeps it from closing a
        // number the system may have given to another file since.
        toServer_ = -1;
    }
    // The server's exit status once it has returned by itself.
    int WaitForExit()
    {
        // Waits without a limit, so the server must have been told to end. Call it once: joining a
        // thread a second time throws.
        thread_.join();
        return status_;
    }
    int CloseAndWait()
    {
        CloseInput();
        return WaitForExit();
    }

    const std::vector<QJsonObject> &Received() const { return received_; }
    QString Log() const
    {
        QFile file(logDir_.filePath(QStringLiteral("server.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // How many log lines hold text.
    int LogLines(const QString &text) const { return int(Log().split(u'\n').filter(text).size()); }

    // Public so that tests can hold and release analyses and look at what was analysed.
    FakeAnalyser analyser;

private:
    // Does one read, which may complete no message, one or several; WaitFor calls again as needed.
    // False means a timeout, an error or the end of the server's output.
    bool ReadSome(int timeoutMs)
    {
        pollfd ready = {fromServer_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return false;
        char buffer[65536];
        const ssize_t read = ::read(fromServer_, buffer, sizeof buffer);
        if (read <= 0)
            return false;
        reader_.Feed(QByteArrayView(buffer, read));
        while (const std::optional<QByteArray> body = reader_.Next())
            received_.push_back(QJsonDocument::fromJson(*body).object());
        return true;
    }

    QTemporaryDir logDir_;
    int toServer_ = -1;
    int fromServer_ = -1;
    int lastId_ = 0;
    int status_ = -1;
    // Started in the constructor's body, when all members exist, since the server's thread uses
    // some of them.
    std::thread thread_;
    // Accepts bodies of up to 1 << 28 = 268435456 bytes, and has no log function.
    vl::lsp::FrameReader reader_{1 << 28, {}};
    std::vector<QJsonObject> received_;
};
