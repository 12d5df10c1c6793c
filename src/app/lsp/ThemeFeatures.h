#pragma once

#include "app/lsp/DocumentAnalysis.h"

#include <QJsonObject>
#include <QJsonValue>

namespace vl::lsp {

// The answers to the requests that read a document's analysis. Each takes the request's
// parameters, checked already (a position lies within the analysed text), and answers in the
// client's encoding; null where the position holds nothing the request is about.

// The outline as hierarchical symbols, the objects it leaves out after it under one symbol.
QJsonValue DocumentSymbols(const DocumentAnalysis &analysis, PositionEncoding encoding);
// Objects and comment blocks.
QJsonValue FoldingRanges(const DocumentAnalysis &analysis);
// The path of each image line whose picture is found, to the file.
QJsonValue DocumentLinks(const DocumentAnalysis &analysis, PositionEncoding encoding);
// On a parent identifier: the identifier lines of the objects of that name; on an image line:
// the picture file as the preview finds it.
QJsonValue Definition(const DocumentAnalysis &analysis, ThemePosition at,
                      PositionEncoding encoding);
// On an identifier (or a parent naming it): the parent lines that name it, and its own
// identifier lines when the context asks for the declaration.
QJsonValue References(const DocumentAnalysis &analysis, ThemePosition at, bool declaration,
                      PositionEncoding encoding);
// On an object's lines: its place in the outline, its comments and its pictures.
QJsonValue Hover(const DocumentAnalysis &analysis, ThemePosition at, PositionEncoding encoding);
// After the parent keyword: the identifiers of the document's objects.
QJsonValue Completion(const DocumentAnalysis &analysis, ThemePosition at,
                      PositionEncoding encoding);

// A file's URI from its path's bytes.
QString FileUri(const std::string &path);

} // namespace vl::lsp
