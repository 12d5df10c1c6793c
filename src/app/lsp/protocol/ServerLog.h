#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <mutex>

namespace vl::lsp {

// The server's log: one line per event worth knowing (a skipped frame, an unknown method, an
// edit that could not be applied), with the time, from any thread. Standard output carries the
// protocol alone, so the log goes to standard error or a file.
class ServerLog
{
public:
    explicit ServerLog(QIODevice *device) : device_(device) {}

    void Write(const QString &line);

private:
    QIODevice *device_;
    std::mutex mutex_;
};

// Text from the client for a log line: control characters as "?", cut after limit characters,
// so that it can neither break the line nor flood the log.
QString Printable(QStringView text, qsizetype limit = 80);

} // namespace vl::lsp
