/*
 * Parses a message body, checks its envelope and routes it by method name. Dispatch refuses
 * malformed messages itself and passes the others to Request when they carry an id, or to
 * Notification when they do not. Both ask the gate first, then look up the handler and run it,
 * turning its exceptions into log lines and, for a request, into an error answer. All answers
 * leave through Answer and AnswerError, which hand them to the shared writer.
 */
#include "app/lsp/protocol/JsonRpcDispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace vl::lsp {

namespace {

// Integers as large as a double holds exactly.
constexpr double kLargestId = 9007199254740992.0;

bool ValidId(const QJsonValue &id)
{
    if (id.isString())
        return true;
    const double number = id.toDouble();
    // The limit is 2^53, so an accepted number can go back to the client unchanged; 1.5 and null
    // are refused.
    return id.isDouble() && std::floor(number) == number && std::fabs(number) <= kLargestId;
}

// Whether body is a lone JSON value that is neither an object nor an array (which
// QJsonDocument refuses to parse at the top level).
bool IsJsonScalar(const QByteArray &body)
{
    QJsonParseError error;
    // The brackets make a lone value parseable: "5" becomes [5] with one element. "1,2" gives two
    // elements and an empty body none, so both still count as parse errors.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}

QString IdText(const QJsonValue &id)
{
    // Expects an id that ValidId has accepted; only then is the cast in range and exact.
    return id.isString() ? Printable(id.toString())
                         : QString::number(static_cast<qint64>(id.toDouble()));
}

} // namespace

void JsonRpcDispatcher::OnRequest(const QString &method, RequestHandler handler)
{
    // A second handler for the same method replaces the first. Register before dispatching:
    // Request calls the handler through an iterator into this hash, which an insertion during the
    // call could invalidate.
    requests_.insert(method, std::move(handler));
}

void JsonRpcDispatcher::OnNotification(const QString &method, NotificationHandler handler)
{
    notifications_.insert(method, std::move(handler));
}

void JsonRpcDispatcher::Dispatch(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A lone value such as 5 is valid JSON, so it falls through to the object check below and is
    // answered with InvalidRequest instead of ParseError.
    if (error.error != QJsonParseError::NoError && !IsJsonScalar(body)) {
        log_.Write(QStringLiteral("A message that is not JSON (%1 at byte %2)")
                       .arg(error.errorString())
                       .arg(error.offset));
        // Nothing could be read from the body, its id included, so the answer carries a null id.
        AnswerError(QJsonValue::Null, ErrorCode::ParseError,
                    QStringLiteral("Parse error: %1 at byte %2")
                        .arg(error.errorString())
                        .arg(error.offset));
        return;
    }
    if (!document.isObject()) {
        log_.Write(QStringLiteral("A message that is not a JSON object"));
        AnswerError(QJsonValue::Null, ErrorCode::InvalidRequest,
                    QStringLiteral("Invalid request: a message is one JSON object"));
        return;
    }
    const QJsonObject message = document.object();
    const QJsonValue id = message.value(QStringLiteral("id"));
    const bool hasId = !id.isUndefined();
    // The id to use if the message proves invalid: 7 is echoed as 7, while a missing id or one
    // such as 1.5 becomes null.
    const QJsonValue answerId = hasId && ValidId(id) ? id : QJsonValue(QJsonValue::Null);
    const auto invalid = [&](const QString &why) {
        log_.Write(QStringLiteral("Invalid message: %1").arg(why));
        AnswerError(answerId, ErrorCode::InvalidRequest, QStringLiteral("Invalid request: ") + why);
    };

    // Compares type and text, so the number 2.0 and a missing member both fail.
    if (message.value(QStringLiteral("jsonrpc")) != QJsonValue(QStringLiteral("2.0")))
        return invalid(QStringLiteral("\"jsonrpc\" must be \"2.0\""));
    if (hasId && !ValidId(id))
        return invalid(QStringLiteral("\"id\" must be an integer or a string"));
    const QJsonValue method = message.value(QStringLiteral("method"));
    if (method.isUndefined()) {
        // A message with an id and a result or error but no method is a response; it is only
        // logged, as an error answer would reply to a reply.
        if (hasId && (message.contains(QStringLiteral("result")) ||
                      message.contains(QStringLiteral("error")))) {
            log_.Write(QStringLiteral("A response to no request of the server (id %1): ignored")
                           .arg(IdText(id)));
            return;
        }
        return invalid(QStringLiteral("no \"method\""));
    }
    if (!method.isString())
        return invalid(QStringLiteral("\"method\" must be a string"));
    // Some clients send null for a request without parameters, such as shutdown: taken as none.
    QJsonValue params = message.value(QStringLiteral("params"));
    // From here on a handler sees Undefined for "no parameters" and never null.
    if (params.isNull())
        params = QJsonValue(QJsonValue::Undefined);
    if (!params.isUndefined() && !params.isObject() && !params.isArray())
        return invalid(QStringLiteral("\"params\" must be an object or an array"));

    if (hasId)
        Request(id, method.toString(), params);
    else
        Notification(method.toString(), params);
}

void JsonRpcDispatcher::Request(const QJsonValue &id, const QString &method,
                                const QJsonValue &params)
{
    // The gate comes before the lookup, so while it refuses, an unknown method gets the gate's
    // error and not MethodNotFound.
    if (gate_) {
        if (const std::optional<RpcError> refused = gate_(method, true)) {
            log_.Write(QStringLiteral("Refused %1: %2").arg(Printable(method), refused->text));
            return AnswerError(id, refused->code, refused->text);
        }
    }
    // Unlike notifications, unknown requests whose method starts with "$/" are not passed over:
    // the client waits for an answer to each request.
    const auto handler = requests_.constFind(method);
    if (handler == requests_.constEnd()) {
        log_.Write(QStringLiteral("Unknown request %1").arg(Printable(method)));
        return AnswerError(id, ErrorCode::MethodNotFound,
                           QStringLiteral("Method not found: %1").arg(Printable(method)));
    }
    try {
        // The handler finishes before anything is written, so one that throws leaves only the
        // error answer. RpcError must be caught before std::exception, its base, or its code would
        // be lost to InternalError.
        const QJsonValue result = (*handler)(params);
        Answer(id, result);
    } catch (const RpcError &error) {
        log_.Write(QStringLiteral("Answered %1 with an error: %2").arg(method, error.text));
        AnswerError(id, error.code, error.text);
    } catch (const std::exception &error) {
        log_.Write(QStringLiteral("%1 failed: %2").arg(method, QString::fromUtf8(error.what())));
        AnswerError(id, ErrorCode::InternalError,
                    QStringLiteral("Internal error: %1").arg(QString::fromUtf8(error.what())));
    }
}

void JsonRpcDispatcher::Notification(const QString &method, const QJsonValue &params)
{
    if (gate_) {
        // There is no id to answer to, so the code of the refusal is unused and only its text is
        // logged.
        if (const std::optional<RpcError> refused = gate_(method, false)) {
            log_.Write(QStringLiteral("Dropped %1: %2").arg(Printable(method), refused->text));
            return;
        }
    }
    const auto handler = notifications_.constFind(method);
    if (handler == notifications_.constEnd()) {
        if (!method.startsWith(QStringLiteral("$/")))
            log_.Write(QStringLiteral("Unknown notification %1: ignored").arg(Printable(method)));
        return;
    }
    // Failures end in the log, so a bad notification does not stop the messages after it.
    try {
        (*handler)(params);
    } catch (const RpcError &error) {
        log_.Write(QStringLiteral("Ignored %1: %2").arg(method, error.text));
    } catch (const std::exception &error) {
        log_.Write(QStringLiteral("%1 failed: %2").arg(method, QString::fromUtf8(error.what())));
    }
}

void JsonRpcDispatcher::Answer(const QJsonValue &id, const QJsonValue &result)
{
    // A handler with nothing to return must give null, not Undefined: QJsonObject drops a member
    // whose value is Undefined, and the answer would lack "result". The writer's return value is
    // not used here; after a failed write it refuses later ones itself.
    writer_.Write({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                   {QStringLiteral("id"), id},
                   {QStringLiteral("result"), result}});
}

void JsonRpcDispatcher::AnswerError(const QJsonValue &id, int code, const QString &message)
{
    // Holds "error" in place of "result", as an answer has one or the other. The id may be null
    // when the message had no usable one.
    writer_.Write({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                   {QStringLiteral("id"), id},
                   {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                         {QStringLiteral("message"), message}}}});
}

} // namespace vl::lsp
