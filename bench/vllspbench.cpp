// Times the language server (vlanalyse --lsp) as an editor drives it, beside the report
// (vlanalyse --check) on the same theme.
//   vllspbench VLANALYSE THEME.INI [--typing]
// Prints one line of figures (see docs/performance.md):
//   LINES CHECK_S CHECK_CPU_S CHECK_PEAK_MB OPEN_S CHANGE_S CHANGE_CPU_S SERVER_MB SERVER_PEAK_MB
// and, with --typing, a second line for 200 one-character edits 20 ms apart:
//   typing last_after_s published stale_or_out_of_order last_reflects(0/1)

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kChanges = 5;
// The first half of these edits types the object's name, the second half its parent's.
constexpr int kTypedEdits = 200;
constexpr int kTypingIntervalMs = 20;
// Two minutes: the limit for one check run, for one wait inside Request and for a whole call of
// Diagnostics.
constexpr int kWaitMs = 120000;

// Counts only children that have ended and been waited for, summed since this program started, so
// callers subtract a reading taken before the run. 1.5 s of user time and 0.25 s of system time
// give 1.75. The whole record goes to usage when the peak memory is wanted too.
double ChildrenCpuSeconds(rusage *usage = nullptr)
{
    rusage own{};
    getrusage(RUSAGE_CHILDREN, &own);
    if (usage)
        *usage = own;
    return double(own.ru_utime.tv_sec + own.ru_stime.tv_sec) +
           double(own.ru_utime.tv_usec + own.ru_stime.tv_usec) / 1e6;
}

// Processor time (user + system) of a running process, from /proc.
double ProcessCpuSeconds(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or a ')', so counting
    // fields is only reliable after the last one.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skipping the ')' and the space after it makes the first word read field 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // Fields 3 onwards; utime and stime are fields 14 and 15.
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14)
            utime = std::stod(field);
        else if (k == 15)
            stime = std::stod(field);
    }
    // The kernel counts in clock ticks: at 100 ticks a second, 150 user and 50 system ticks give 2
    // seconds.
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Resident memory now and at its peak, in megabytes.
std::pair<double, double> ProcessMemoryMb(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kb = 0, now = 0, peak = 0;
    // Reads word by word; values and units that match neither key are passed over. If the file
    // cannot be read, both figures stay 0.
    while (status >> key) {
        if (key == "VmRSS:" && status >> kb)
            now = kb / 1024;
        else if (key == "VmHWM:" && status >> kb)
            peak = kb / 1024;
    }
    return {now, peak};
}

// Owns one server process and talks to it over its standard input and output. Everything blocks on
// the calling thread; messages come out in the order received, and those a waiting method does not
// want are dropped.
class Client
{
public:
    explicit Client(const QString &program)
    {
        process_.setProgram(program);
        process_.setArguments({"--lsp", "--log", "/dev/null"});
        process_.start();
        if (!process_.waitForStarted())
            Fail("the server did not start");
    }
    // Closing the server's input tells it that no more is coming. It gets ten seconds to end by
    // itself before it is killed, and the last wait collects the killed process.
    ~Client()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }

    qint64 Pid() const { return process_.processId(); }

    void Send(const QJsonObject &message)
    {
        // The length in the header is in bytes of the encoded JSON, not in characters, so it is
        // taken from the encoded body.
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        process_.write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // No event loop runs in this program, so this wait is what moves the buffered bytes into
        // the pipe.
        process_.waitForBytesWritten();
    }
    void Notify(const QString &method, const QJsonObject &params)
    {
        Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    QJsonObject Request(const QString &method, const QJsonObject &params)
    {
        const int id = ++lastId_;
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        for (;;) {
            const QJsonObject message = Next(kWaitMs);
            // The server numbers its own requests independently, so one of them could carry the
            // same id; a message with a method is never the reply.
            if (message.value("id") == QJsonValue(id) && !message.contains("method"))
                return message;
        }
    }
    // The next message, waiting at most timeoutMs (an empty object when none came).
    QJsonObject Next(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            // Buffered bytes are tried before the time is checked, so a message already here is
            // returned even when no time is left.
            const qsizetype end = pending_.indexOf("\r\n\r\n");
            if (end >= 0) {
                const qsizetype at = pending_.indexOf("Content-Length: ");
                // 16 is the length of "Content-Length: ". For a header of 52 bytes of body, end is
                // 18, the body starts at 22 and the message is complete once 74 bytes are pending.
                const qsizetype length =
                    pending_.mid(at + 16, pending_.indexOf("\r\n", at) - at - 16).toLongLong();
                if (pending_.size() >= end + 4 + length) {
                    const QByteArray body = pending_.mid(end + 4, length);
                    // Bytes after this message belong to the next one and stay for the next call.
                    pending_.remove(0, end + 4 + length);
                    return QJsonDocument::fromJson(body).object();
                }
            }
            const qint64 left = timeoutMs - waited.elapsed();
            if (left <= 0)
                return {};
            // Waits only when the process object holds nothing unread, since the wait is for new
            // data. A failed wait means the time ran out or the server ended; only the second is
            // fatal.
            if (process_.bytesAvailable() == 0 && !process_.waitForReadyRead(int(left))) {
                if (process_.state() == QProcess::NotRunning)
                    Fail("the server ended");
                continue;
            }
            pending_ += process_.readAllStandardOutput();
        }
    }
    // The diagnostics published for version, waited for; every publication on the way is
    // passed to seen.
    template <typename Seen> QJsonObject Diagnostics(int version, Seen seen)
    {
        QElapsedTimer waited;
        waited.start();
        // The limit covers the whole wait, so each Next gets what is left of it. A timeout gives
        // an empty object, which has no method and falls through to this test.
        while (waited.elapsed() < kWaitMs) {
            const QJsonObject message = Next(int(kWaitMs - waited.elapsed()));
            if (message.value("method") != "textDocument/publishDiagnostics")
                continue;
            const QJsonObject params = message.value("params").toObject();
            // Called before the version is compared, so seen also gets the publication that ends
            // the wait.
            seen(params);
            if (params.value("version").toInt() == version)
                return params;
        }
        Fail("no diagnostics for the edit");
        return {};
    }

    // Never returns, so the waiting methods need no error result for their callers to check.
    [[noreturn]] static void Fail(const char *why)
    {
        std::fprintf(stderr, "vllspbench: %s\n", why);
        std::exit(1);
    }

private:
    QProcess process_;
    // Bytes received but not yet handed out: part of a message, or several at once.
    QByteArray pending_;
    int lastId_ = 0;
};

// Lines and characters count from 0, as the protocol has them.
QJsonObject Pos(int line, int character)
{
    return {{"line", line}, {"character", character}};
}

// Replaces the characters from "from" up to but not including "to" on one line; equal values
// insert. Each edit needs a higher version than the one before, which the callers keep with
// ++version.
QJsonObject Edit(const QString &uri, int version, int line, int from, int to, const QString &text)
{
    return {{"textDocument", QJsonObject{{"uri", uri}, {"version", version}}},
            {"contentChanges",
             QJsonArray{QJsonObject{
                 {"range", QJsonObject{{"start", Pos(line, from)}, {"end", Pos(line, to)}}},
                 {"text", text}}}}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: vllspbench VLANALYSE THEME.INI [--typing]\n", stderr);
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString theme = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const bool typing = argc > 3 && std::string(argv[3]) == "--typing";
    QFile file(theme);
    if (!file.open(QIODevice::ReadOnly))
        Client::Fail("cannot read the theme");
    const QByteArray bytes = file.readAll();
    const int lines = int(bytes.count('\n'));

    // The report first, alone: the children's peak is then its own. Best of three.
    double checkWall = 1e9, checkCpu = 0;
    for (int run = 0; run < 3; ++run) {
        const double cpuBefore = ChildrenCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QProcess check;
        check.setStandardOutputFile(QProcess::nullDevice());
        check.start(program, {"--check", theme});
        // The child must be collected before its processor time shows in the children's total.
        check.waitForFinished(kWaitMs);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        // The processor time kept is that of the fastest run, not the lowest of the three.
        if (seconds < checkWall) {
            checkWall = seconds;
            checkCpu = ChildrenCpuSeconds() - cpuBefore;
        }
    }
    rusage children{};
    ChildrenCpuSeconds(&children);
    // Linux gives this in kilobytes. It is the largest of the three runs, not that of the fastest,
    // and is read before the server exists.
    const double checkPeakMb = double(children.ru_maxrss) / 1024;

    Client client(program);
    // The protocol's opening order: the reply to initialize must be in before initialized is sent,
    // and documents are opened after that.
    client.Request("initialize", {{"capabilities", QJsonObject()}});
    client.Notify("initialized", {});
    const QString uri = QUrl::fromLocalFile(theme).toString();
    QElapsedTimer wall;
    wall.start();
    // Latin-1 turns each byte into one character, so columns in the edits equal byte positions in
    // the file. Building and sending this message is part of the time to open.
    client.Notify("textDocument/didOpen",
                  {{"textDocument", QJsonObject{{"uri", uri},
                                                {"languageId", "vlanalyse-theme"},
                                                {"version", 1},
                                                {"text", QString::fromLatin1(bytes)}}}});
    const auto ignore = [](const QJsonObject &) {};
    client.Diagnostics(1, ignore);
    const double openSeconds = double(wall.nsecsElapsed()) / 1e9;

    // One character changed on the fourth line ("Visible=1"), back and forth: the time from
    // the edit sent to its diagnostics received, the pause in typing included.
    int version = 1;
    double changeWall = 0, changeCpu = 0;
    for (int k = 0; k < kChanges; ++k) {
        // The pause lies outside both measurements, whose starting values are read after it.
        QThread::msleep(300);
        const double cpuBefore = ProcessCpuSeconds(client.Pid());
        wall.restart();
        // "Visible=" takes columns 0 to 7, so 8 to 9 is the digit. It becomes 2, 1, 2, 1, 2, so
        // every edit really changes the text.
        client.Notify("textDocument/didChange",
                      Edit(uri, ++version, 3, 8, 9, k % 2 == 0 ? "2" : "1"));
        client.Diagnostics(version, ignore);
        changeWall += double(wall.nsecsElapsed()) / 1e9;
        changeCpu += ProcessCpuSeconds(client.Pid()) - cpuBefore;
    }
    QThread::msleep(300);
    // The memory is read while the server still has the theme open; the peak covers its whole life
    // so far.
    const auto [rss, peak] = ProcessMemoryMb(client.Pid());
    std::printf("%d %.4f %.4f %.1f %.4f %.4f %.4f %.1f %.1f\n", lines, checkWall, checkCpu,
                checkPeakMb, openSeconds, changeWall / kChanges, changeCpu / kChanges, rss, peak);

    if (!typing)
        return 0;
    // A new object at the end, then its name and its parent typed, one letter every 20 ms
    // (names are cut at 120 letters in messages: 100 of each). The last diagnostics must name
    // both whole, and no publication may go back to an older text.
    const QString head = QStringLiteral("OBJECT\r\nOBJID \r\nPARENTID ");
    // The added text puts "OBJID " on line lines + 1 and "PARENTID " on lines + 2, so the names
    // start at columns 6 and 9.
    client.Notify("textDocument/didChange", Edit(uri, ++version, lines, 0, 0, head));
    // Waiting here keeps the diagnostics of this insertion out of the typing figures.
    client.Diagnostics(version, ignore);
    const int first = version + 1;
    int published = 0, outOfOrder = 0, lastSeen = version;
    const auto watch = [&](const QJsonObject &params) {
        const int seen = params.value("version").toInt();
        if (seen < first)
            return;
        // Compares each version with the one just before it: 12, 14, 13 counts one out of order,
        // and a 14 after that counts none. A repeated version is not counted either.
        ++published;
        if (seen < lastSeen)
            ++outOfOrder;
        lastSeen = seen;
    };
    QElapsedTimer clock;
    clock.start();
    constexpr int kHalf = kTypedEdits / 2;
    for (int k = 0; k < kTypedEdits; ++k) {
        // Due times are reckoned from the start, so a late edit does not push back the rest: edit
        // 199 is due at 3980 ms. An edit already late goes out at once.
        const qint64 due = qint64(k) * kTypingIntervalMs;
        while (clock.elapsed() < due) {
            // Reads the server's output while waiting. A message can end the wait early, so the
            // loop checks the time again.
            const QJsonObject message = client.Next(int(due - clock.elapsed()));
            if (message.value("method") == "textDocument/publishDiagnostics")
                watch(message.value("params").toObject());
        }
        // Each letter goes right after the previous one: edits 0 to 99 at columns 6 to 105, edits
        // 100 to 199 at columns 9 to 108 of the next line.
        const QJsonObject edit =
            k < kHalf ? Edit(uri, ++version, lines + 1, 6 + k, 6 + k, QStringLiteral("b"))
                      : Edit(uri, ++version, lines + 2, 9 + k - kHalf, 9 + k - kHalf,
                             QStringLiteral("a"));
        client.Notify("textDocument/didChange", edit);
    }
    const qint64 lastEdit = clock.elapsed();
    // The same watch goes on counting, so published includes what arrives after the last edit.
    const QJsonObject last = client.Diagnostics(version, watch);
    const double after = double(clock.elapsed() - lastEdit) / 1e3;
    // The expected wording holds 100 times b and 100 times a, so a result from any earlier edit
    // cannot match.
    const QString parent = QStringLiteral("\"%1\" names the parent \"%2\"")
                               .arg(QString(kHalf, u'b'), QString(kTypedEdits - kHalf, u'a'));
    bool reflects = false;
    for (const QJsonValue &diagnostic : last.value("diagnostics").toArray())
        reflects = reflects || diagnostic["message"].toString().contains(parent);
    // A 0 in the last figure is only reported; the exit status stays 0.
    std::printf("typing %.4f %d %d %d\n", after, published, outOfOrder, reflects ? 1 : 0);
    return 0;
}
