/*
 * Writes time-stamped UTF-8 lines to one device for several threads, and makes client text fit for
 * such a line.
 */
#include "app/lsp/protocol/ServerLog.h"

#include <QFileDevice>
#include <QTime>

namespace vl::lsp {

void ServerLog::Write(const QString &line)
{
    if (!device_)
        return;
    // Built before the lock is taken, so that threads wait for each other only during write and
    // flush.
    const QByteArray text =
        (QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line + u'\n').toUtf8();
    const std::lock_guard lock(mutex_);
    device_->write(text);
    if (auto *file = qobject_cast<QFileDevice *>(device_))
        file->flush();
}

QString Printable(QStringView text, qsizetype limit)
{
    QString shown;
    for (const QChar c : text.first(std::min(text.size(), limit)))
        shown += c.isPrint() ? c : QChar(u'?');
    if (text.size() > limit)
        shown += QStringLiteral("...");
    return shown;
}

} // namespace vl::lsp
