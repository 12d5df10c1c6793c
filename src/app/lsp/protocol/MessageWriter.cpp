#include "app/lsp/protocol/MessageWriter.h"

#include <QFileDevice>
#include <QJsonDocument>

namespace vl::lsp {

QByteArray FramedMessage(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

bool MessageWriter::Write(const QJsonObject &message)
{
    return WriteBody(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool MessageWriter::WriteBody(const QByteArray &body)
{
    // The header goes out on its own: a large body is not copied to be framed.
    const QByteArray header = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    const std::lock_guard lock(mutex_);
    if (failed_)
        return false;
    for (const QByteArray *part : {&header, &body}) {
        qsizetype written = 0;
        while (written < part->size()) {
            const qint64 result = out_.write(part->constData() + written, part->size() - written);
            if (result <= 0) {
                failed_ = true;
                return false;
            }
            written += result;
        }
    }
    // Nothing waits in a buffer: the client may be waiting for this very answer.
    if (auto *file = qobject_cast<QFileDevice *>(&out_))
        failed_ = !file->flush();
    else if (out_.bytesToWrite() > 0)
        failed_ = !out_.waitForBytesWritten(-1);
    return !failed_;
}

} // namespace vl::lsp
