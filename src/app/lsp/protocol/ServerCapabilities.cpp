/*
 * Describes what the server offers its client from one table, kFeatures. ServerCapabilities turns
 * the announced rows into the JSON object for the client, calling each row's function for its
 * value, and ServerFeatures gives the same rows to other code. ChosenEncoding picks how positions
 * are counted from what the client offers.
 */
#include "app/lsp/protocol/ServerCapabilities.h"

#include <QJsonArray>
#include <QStringList>

#include <array>

namespace vl::lsp {

namespace {

QJsonValue True()
{
    // A function and not a plain constant, so that simple features fit the same table column as
    // those with options.
    return true;
}

QJsonValue DocumentSync()
{
    // Incremental changes (2); save without the text, which the server has already.
    return QJsonObject{
        {QStringLiteral("openClose"), true},
        {QStringLiteral("change"), 2},
        {QStringLiteral("save"), QJsonObject{{QStringLiteral("includeText"), false}}}};
}

QJsonValue Completion()
{
    // The parent identifier follows the keyword and a blank.
    return QJsonObject{{QStringLiteral("triggerCharacters"), QJsonArray{QStringLiteral(" ")}}};
}

QJsonValue Rename()
{
    // Goes with the prepareRename row of kFeatures; the two have to change together.
    return QJsonObject{{QStringLiteral("prepareProvider"), true}};
}

QJsonValue CodeActions()
{
    return QJsonObject{{QStringLiteral("codeActionKinds"), QJsonArray{QStringLiteral("quickfix")}}};
}

QJsonValue DocumentLinks()
{
    // Links are sent complete, as the table has no row for resolving one later.
    return QJsonObject{{QStringLiteral("resolveProvider"), false}};
}

// Rows may share a capability: prepareRename has no value function because the rename row already
// supplies "renameProvider". Document sync names no request, since the protocol carries it in
// notifications.
constexpr std::array kFeatures = {
    ServerFeature{"textDocumentSync", DocumentSync, nullptr, RequestTarget::Document, true},
    ServerFeature{"documentSymbolProvider", True, "textDocument/documentSymbol",
                  RequestTarget::Document, true},
    ServerFeature{"definitionProvider", True, "textDocument/definition", RequestTarget::Position,
                  true},
    ServerFeature{"referencesProvider", True, "textDocument/references", RequestTarget::Position,
                  true},
    ServerFeature{"hoverProvider", True, "textDocument/hover", RequestTarget::Position, true},
    ServerFeature{"completionProvider", Completion, "textDocument/completion",
                  RequestTarget::Position, true},
    ServerFeature{"documentLinkProvider", DocumentLinks, "textDocument/documentLink",
                  RequestTarget::Document, true},
    ServerFeature{"renameProvider", Rename, "textDocument/rename", RequestTarget::Position, true},
    ServerFeature{"renameProvider", nullptr, "textDocument/prepareRename", RequestTarget::Position,
                  true},
    ServerFeature{"foldingRangeProvider", True, "textDocument/foldingRange",
                  RequestTarget::Document, true},
    ServerFeature{"codeActionProvider", CodeActions, "textDocument/codeAction",
                  RequestTarget::Range, true},
};

} // namespace

std::span<const ServerFeature> ServerFeatures()
{
    // The table is static, so the span stays valid for the whole run.
    return kFeatures;
}

QJsonObject ServerCapabilities(PositionEncoding encoding)
{
    QJsonObject capabilities{{QStringLiteral("positionEncoding"), PositionEncodingName(encoding)}};
    for (const ServerFeature &feature : kFeatures) {
        // The null test keeps rows without a value from being called. If two rows with the same
        // capability had values, the later one would replace the earlier.
        if (feature.announced && feature.value)
            capabilities.insert(QString::fromLatin1(feature.capability), feature.value());
    }
    return capabilities;
}

PositionEncoding ChosenEncoding(const QStringList &offered)
{
    // UTF-8 wins wherever it stands in the list: "utf-16", "utf-8" gives Utf8. An empty list or
    // one with only "utf-32" gives Utf16, the protocol's default.
    return offered.contains(QStringLiteral("utf-8")) ? PositionEncoding::Utf8
                                                     : PositionEncoding::Utf16;
}

} // namespace vl::lsp
