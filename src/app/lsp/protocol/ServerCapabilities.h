#pragma once

#include "app/lsp/document/PositionEncoding.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <span>

namespace vl::lsp {

// What a feature's request names in its document, beside the document itself.
enum class RequestTarget
{
    Document,
    Position,
    Range
};

// One feature the server offers: the member of the capabilities that announces it, its value,
// and the request that serves it.
struct ServerFeature
{
    const char *capability;
    QJsonValue (*value)(); // nullptr: the row only adds a request to the feature above it
    const char *method;    // nullptr when it is served by notifications
    RequestTarget target;
    bool announced; // switched off: neither announced nor answered
};

// Every feature, in one table: the capabilities answered to "initialize" and the requests the
// server answers come from it.
std::span<const ServerFeature> ServerFeatures();

// The "capabilities" of the answer to "initialize".
QJsonObject ServerCapabilities(PositionEncoding encoding);

// The encoding to use with a client that offers these (from its
// general.positionEncodings): UTF-8 when it is among them, UTF-16 otherwise.
PositionEncoding ChosenEncoding(const QStringList &offered);

} // namespace vl::lsp
