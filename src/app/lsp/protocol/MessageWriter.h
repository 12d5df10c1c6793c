#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QJsonObject>

#include <atomic>
#include <mutex>

namespace vl::lsp {

// A message as it goes out: "Content-Length: N\r\n\r\n" and N bytes of compact UTF-8 JSON.
QByteArray FramedMessage(const QJsonObject &message);

// Writes framed messages to the client, whole, one at a time from any thread.
class MessageWriter
{
public:
    explicit MessageWriter(QIODevice &out) : out_(out) {}

    // False, and nothing more is written, once a write has failed (the client went away).
    bool Write(const QJsonObject &message);
    // A message already written as compact UTF-8 JSON.
    bool WriteBody(const QByteArray &body);
    bool Failed() const { return failed_; }

private:
    QIODevice &out_;
    std::mutex mutex_;
    std::atomic<bool> failed_ = false;
};

} // namespace vl::lsp
