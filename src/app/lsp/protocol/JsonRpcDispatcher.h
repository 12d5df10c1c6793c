#pragma once

#include "app/lsp/protocol/MessageWriter.h"
#include "app/lsp/protocol/RpcError.h"
#include "app/lsp/protocol/ServerLog.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace vl::lsp {

// Reads one JSON-RPC 2.0 message body and hands it to the handler of its method; answers
// every request exactly once, with the handler's result or an error:
//   -32700 the body is not JSON; -32600 it is not an object, "jsonrpc" is not "2.0", the id is
//   neither an integer nor a string, "method" is not a string, "params" is neither an object
//   nor an array; -32601 no handler for the request; whatever error the gate or the handler
//   gives (a handler throws RpcError; any other exception answers -32603).
// Notifications are never answered: one without a handler is logged, unless its method starts
// with "$/"; a failing one is logged. Responses are logged, as the server asks nothing.
class JsonRpcDispatcher
{
public:
    using RequestHandler = std::function<QJsonValue(const QJsonValue &params)>;
    using NotificationHandler = std::function<void(const QJsonValue &params)>;
    // Asked before a handler runs: an error refuses a request; for a notification, any error
    // drops it (the text is logged).
    using Gate = std::function<std::optional<RpcError>(const QString &method, bool request)>;

    JsonRpcDispatcher(MessageWriter &writer, ServerLog &log) : writer_(writer), log_(log) {}

    void OnRequest(const QString &method, RequestHandler handler);
    void OnNotification(const QString &method, NotificationHandler handler);
    void SetGate(Gate gate) { gate_ = std::move(gate); }

    void Dispatch(const QByteArray &body);

private:
    void Request(const QJsonValue &id, const QString &method, const QJsonValue &params);
    void Notification(const QString &method, const QJsonValue &params);
    void Answer(const QJsonValue &id, const QJsonValue &result);
    void AnswerError(const QJsonValue &id, int code, const QString &message);

    MessageWriter &writer_;
    ServerLog &log_;
    QHash<QString, RequestHandler> requests_;
    QHash<QString, NotificationHandler> notifications_;
    Gate gate_;
};

} // namespace vl::lsp
