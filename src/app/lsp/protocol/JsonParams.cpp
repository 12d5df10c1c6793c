/*
 * Turns untyped JSON parameters into checked values, or throws an RpcError that names the
 * offending member. The required readers fetch a member through Present and then test its type;
 * the optional ones return nothing for a missing or null member and test the rest in the same way.
 * Positions, ranges and the document URI are built from these readers. Each level passes its own
 * path down as where, so an error deep inside still shows the full name.
 */
#include "app/lsp/protocol/JsonParams.h"

#include "app/lsp/protocol/RpcError.h"

#include <cmath>

namespace vl::lsp {

namespace {

constexpr double kLargestInteger = 2147483647.0;
constexpr double kSmallestInteger = -2147483648.0;

QString Joined(const QString &where, const QString &key)
{
    // Builds the dotted path: "textDocument" and "uri" give "textDocument.uri", while an empty
    // where, meaning the parameters themselves, gives just "uri".
    return where.isEmpty() ? key : where + u'.' + key;
}

// Does not return, so the callers go on after their check as if it had passed, without an else.
[[noreturn]] void Wrong(const QString &member, const QString &expected)
{
    throw RpcError(
        ErrorCode::InvalidParams,
        QStringLiteral("%1: %2 expected").arg(member.isEmpty() ? "params" : member, expected));
}

QJsonValue Present(const QJsonObject &object, const QString &key, const QString &where)
{
    // Separates a missing member from one of the wrong type: a null member is found here and then
    // fails the caller's type check, so it is reported as "expected" and not as "missing".
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        throw RpcError(ErrorCode::InvalidParams,
                       QStringLiteral("%1: missing").arg(Joined(where, key)));
    return *found;
}

qint64 Integer(const QJsonValue &value, const QString &member, double smallest)
{
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number || number < smallest ||
        number > kLargestInteger)
        Wrong(member, smallest < 0 ? QStringLiteral("an integer")
                                   : QStringLiteral("an integer of 0 or more"));
    // The range test above comes first, so the cast is exact.
    return static_cast<qint64>(number);
}

} // namespace

QJsonObject ObjectAt(const QJsonValue &value, const QString &where)
{
    // toObject would turn any other type into an empty object, and the mistake would then show up
    // as a missing member further down.
    if (!value.isObject())
        Wrong(where, QStringLiteral("an object"));
    return value.toObject();
}

QJsonObject ObjectMember(const QJsonObject &object, const QString &key, const QString &where)
{
    return ObjectAt(Present(object, key, where), Joined(where, key));
}

QString StringMember(const QJsonObject &object, const QString &key, const QString &where)
{
    const QJsonValue value = Present(object, key, where);
    if (!value.isString())
        Wrong(Joined(where, key), QStringLiteral("a string"));
    return value.toString();
}

QJsonArray ArrayMember(const QJsonObject &object, const QString &key, const QString &where)
{
    const QJsonValue value = Present(object, key, where);
    if (!value.isArray())
        Wrong(Joined(where, key), QStringLiteral("an array"));
    return value.toArray();
}

qint64 IntegerMember(const QJsonObject &object, const QString &key, const QString &where)
{
    return Integer(Present(object, key, where), Joined(where, key), kSmallestInteger);
}

qint64 UnsignedMember(const QJsonObject &object, const QString &key, const QString &where)
{
    // The lower limit of 0 also selects the error text "an integer of 0 or more".
    return Integer(Present(object, key, where), Joined(where, key), 0);
}

std::optional<QJsonObject> OptionalObject(const QJsonObject &object, const QString &key,
                                          const QString &where)
{
    // value gives Undefined for a missing key, so no separate lookup is needed. An empty object is
    // not "nothing": it comes back as a value.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return ObjectAt(value, Joined(where, key));
}

std::optional<QJsonArray> OptionalArray(const QJsonObject &object, const QString &key,
                                        const QString &where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray())
        Wrong(Joined(where, key), QStringLiteral("an array"));
    return value.toArray();
}

std::optional<QString> OptionalString(const QJsonObject &object, const QString &key,
                                      const QString &where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        Wrong(Joined(where, key), QStringLiteral("a string"));
    return value.toString();
}

TextPosition PositionMember(const QJsonObject &object, const QString &key, const QString &where)
{
    const QString member = Joined(where, key);
    const QJsonObject position = ObjectMember(object, key, where);
    // Braces fix the order of evaluation: when both members are wrong, the error names line.
    return {UnsignedMember(position, QStringLiteral("line"), member),
            UnsignedMember(position, QStringLiteral("character"), member)};
}

TextRange RangeMember(const QJsonObject &object, const QString &key, const QString &where)
{
    // The path grows with each level: a bad number inside "range" is reported as
    // "range.start.line". The order of start and end is not compared here.
    const QString member = Joined(where, key);
    const QJsonObject range = ObjectMember(object, key, where);
    return {PositionMember(range, QStringLiteral("start"), member),
            PositionMember(range, QStringLiteral("end"), member)};
}

QString DocumentUriOf(const QJsonObject &params)
{
    // The empty where stands for the top level, so the error reads "textDocument: missing". The
    // URI is only checked to be a string.
    const QJsonObject document = ObjectMember(params, QStringLiteral("textDocument"), QString());
    return StringMember(document, QStringLiteral("uri"), QStringLiteral("textDocument"));
}

} // namespace vl::lsp
