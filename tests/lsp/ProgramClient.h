/*
 * Runs the program as a child process and lets a test talk to it as an editor would. Nothing reads
 * in the background: output is collected only while WaitFor, Finish or WaitForExit runs, through
 * ReadAvailable, which cuts pending_ into frames and appends their objects to received_. WaitFor
 * searches received_ from its start, so a test may ask for messages in another order than they
 * came. Bytes that fit no frame end in garbage_, which OutputClean judges together with what is
 * left in pending_; ask it after Finish or WaitForExit, when the output is complete.
 */
#pragma once

#include "lsp/DocumentParams.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

// An editor's side of the protocol, talking to the real program (vlanalyse --lsp) through its
// standard streams: it frames what it sends, and reads the server's output strictly, so that
// anything on standard output that is not a well-framed JSON object is noticed. The server's log
// goes to a file the test reads.
class ProgramClient
{
public:
    using Match = std::function<bool(const QJsonObject &)>;

    explicit ProgramClient(const QStringList &arguments = {})
    {
        logPath_ = dir_.filePath(QStringLiteral("server.log"));
        process_.setProgram(QStringLiteral(VL_BINARY_DIR "/vlanalyse"));
        process_.setArguments(QStringList{"--lsp", "--log", logPath_} + arguments);
        process_.start();
        process_.waitForStarted();
    }
    ~ProgramClient()
    {
        // A test that stopped early leaves the program running. It is killed and waited for here,
        // before the members, among them the log's directory, are destroyed.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    static QByteArray Frame(const QByteArray &body)
    {
        // The length counts bytes, not characters: a body holding one é is a byte longer than its
        // character count.
        return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    void SendRaw(const QByteArray &bytes)
    {
        process_.write(bytes);
        // QProcess buffers what is written and there is no event loop here to pass it on, so the
        // wait pushes it into the pipe.
        process_.waitForBytesWritten();
    }
    void Send(const QJsonObject &message)
    {
        SendRaw(Frame(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    int Request(const QString &method, const QJsonValue &params = QJsonObject())
    {
        // Ids run from 1 upwards, and the one returned is what Answer, Result and ErrorOf take.
        const int id = ++lastId_;
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return id;
    }
    void Notify(const QString &method, const QJsonValue &params = QJsonObject())
    {
        Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    // The first message since the start that matches, waited for up to timeoutMs.
    std::optional<QJsonObject> WaitFor(const Match &match, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        // The index outlives the reads, so one call tests each message once, while a new call
        // starts again at the first.
        for (size_t checked = 0;;) {
            for (; checked < received_.size(); ++checked) {
                if (match(received_[checked]))
                    return received_[checked];
            }
            // The messages already received are searched before the deadline counts, so even a
            // timeout of 0 finds them.
            if (deadline.hasExpired() || !ReadSome(deadline))
                return std::nullopt;
        }
    }
    QJsonObject Answer(int id)
    {
        // Both sides number their own requests. A request from the server may carry the same id,
        // but it has a method, which an answer has not.
        return WaitFor([id](const QJsonObject &message) {
                   return message.value("id") == QJsonValue(id) && !message.contains("method");
               })
            .value_or(QJsonObject());
    }
    // Undefined when the answer is an error or did not come; a null result stays a JSON null, so
    // the two can be told apart.
    QJsonValue Result(int id) { return Answer(id).value("result"); }
    // 0 when the answer has no error or did not come in time.
    int ErrorOf(int id) { return Answer(id).value("error").toObject().value("code").toInt(); }
    // The diagnostics published for uri at version; the newest when several were.
    QJsonArray Diagnostics(const QString &uri, int version)
    {
        const Match match = [&](const QJsonObject &message) {
            const QJsonObject params = message.value("params").toObject();
            return message.value("method") == "textDocument/publishDiagnostics" &&
                   params.value("uri") == uri && params.value("version") == QJsonValue(version);
        };
        if (!WaitFor(match))
            return {};
        // WaitFor gives the oldest match. The search from the back finds the newest one received
        // so far, without waiting for more.
        for (auto message = received_.rbegin(); message != received_.rend(); ++message) {
            if (match(*message))
                return message->value("params").toObject().value("diagnostics").toArray();
        }
        return {};
    }

    QJsonObject Initialize(const QJsonObject &capabilities = {})
    {
        const QJsonObject answer =
            Answer(Request("initialize", QJsonObject{{"capabilities", capabilities}}));
        // Sent after the answer has come, the order the protocol asks for; it is sent as well when
        // the wait for the answer ran out.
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

    // Ends the input and waits for the program's exit status (-1 when it does not end).
    int Finish()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(20000))
            return -1;
        // Frames written just before the exit are still in the process object's buffer; without
        // this read they would be missing from received_ and from OutputClean.
        ReadAvailable();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Leaves the input open, for a program that was told to end by a message. Gives -1 on a crash
    // or after 20 seconds.
    int WaitForExit()
    {
        if (!process_.waitForFinished(20000))
            return -1;
        ReadAvailable();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Whether standard output held anything but frames of JSON objects.
    bool OutputClean() const { return garbage_.isEmpty() && pending_.isEmpty(); }
    QByteArray Garbage() const { return garbage_ + pending_.left(200); }
    QString Log() const
    {
        QFile file(logPath_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    int LogLines(const QString &text) const { return int(Log().split(u'\n').filter(text).size()); }
    // A later wait may append to the vector and move its elements, so keep no iterator or element
    // reference across one.
    const std::vector<QJsonObject> &Received() const { return received_; }

private:
    bool ReadSome(const QDeadlineTimer &deadline)
    {
        // Bytes may have arrived while something was being sent. waitForReadyRead waits for new
        // ones, so it is called only when none are there.
        if (process_.bytesAvailable() == 0 &&
            !process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        ReadAvailable();
        return true;
    }

    // Takes as many whole frames as pending_ holds. For "Content-Length: 2", a blank line and
    // "{}", end is 17 and the frame is complete at 17 + 4 + 2 = 23 bytes; with fewer, the bytes
    // stay for the next call.
    void ReadAvailable()
    {
        pending_ += process_.readAllStandardOutput();
        for (;;) {
            const qsizetype end = pending_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qsizetype length = -1;
            for (const QByteArray &line : pending_.left(end).split('\n')) {
                const QByteArray header = line.trimmed();
                // The prefix is 16 characters long, hence mid(16). Another spelling, such as lower
                // case, counts as garbage.
                if (header.startsWith("Content-Length: "))
                    length = header.mid(16).toLongLong();
                else if (!header.startsWith("Content-Type: "))
                    garbage_ += header;
            }
            // Without a length the start of the next frame cannot be known, so everything pending
            // is given up.
            if (length < 0) {
                garbage_ += pending_;
                pending_.clear();
                return;
            }
            if (pending_.size() < end + 4 + length)
                return;
            const QByteArray body = pending_.mid(end + 4, length);
            pending_.remove(0, end + 4 + length);
            const QJsonDocument document = QJsonDocument::fromJson(body);
            // A body that is no object is noted as garbage and still adds an empty object to
            // received_.
            if (!document.isObject())
                garbage_ += body;
            received_.push_back(document.object());
        }
    }

    // Declared before process_ and so destroyed after it. The log is removed with the directory,
    // so it can be read only while the client lives.
    QTemporaryDir dir_;
    QString logPath_;
    QProcess process_;
    int lastId_ = 0;
    QByteArray pending_;
    QByteArray garbage_;
    std::vector<QJsonObject> received_;
};
