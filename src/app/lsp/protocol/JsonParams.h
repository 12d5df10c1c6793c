#pragma once

#include "app/lsp/document/TextDocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vl::lsp {

// Reading the parameters of a message: each reader checks the shape of what it reads and
// throws RpcError InvalidParams naming the member ("textDocument.position.line: an integer of
// 0 or more expected") when it is wrong. where is the member's name so far.
QJsonObject ObjectAt(const QJsonValue &value, const QString &where);
// A member that must be there.
QJsonObject ObjectMember(const QJsonObject &object, const QString &key, const QString &where);
QString StringMember(const QJsonObject &object, const QString &key, const QString &where);
QJsonArray ArrayMember(const QJsonObject &object, const QString &key, const QString &where);
// An integer from -2^31 to 2^31 - 1, as the protocol's integers are.
qint64 IntegerMember(const QJsonObject &object, const QString &key, const QString &where);
// The same from 0.
qint64 UnsignedMember(const QJsonObject &object, const QString &key, const QString &where);
// Members that may be missing (or null): nothing then, and the same checks otherwise.
std::optional<QJsonObject> OptionalObject(const QJsonObject &object, const QString &key,
                                          const QString &where);
std::optional<QJsonArray> OptionalArray(const QJsonObject &object, const QString &key,
                                        const QString &where);
std::optional<QString> OptionalString(const QJsonObject &object, const QString &key,
                                      const QString &where);

TextPosition PositionMember(const QJsonObject &object, const QString &key, const QString &where);
TextRange RangeMember(const QJsonObject &object, const QString &key, const QString &where);
// params.textDocument.uri
QString DocumentUriOf(const QJsonObject &params);

} // namespace vl::lsp
