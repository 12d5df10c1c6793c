/*
 * Builds the params of the Language Server Protocol's didOpen and didChange notifications as JSON,
 * with the language id fixed here for both clients.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The parameters of the document notifications both test clients send.
inline QJsonObject DidOpenParams(const QString &uri, const QString &text, int version)
{
    return QJsonObject{{"textDocument", QJsonObject{{"uri", uri},
                                                    {"languageId", "vlanalyse-theme"},
                                                    {"version", version},
                                                    {"text", text}}}};
}

// The changes go in as given, so the caller decides between full text and ranges.
inline QJsonObject DidChangeParams(const QString &uri, int version, const QJsonArray &changes)
{
    return QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"version", version}}},
                       {"contentChanges", changes}};
}
