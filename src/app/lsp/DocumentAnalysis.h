#pragma once

#include "app/lsp/AnalysisResult.h"
#include "app/lsp/document/ThemeDocumentSnapshot.h"

#include <QJsonObject>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vl::lsp {

// The newest analysis of a document with what the requests look up in it: the object on a
// line, the objects of a name, the objects naming a parent, an object's place in the outline.
class DocumentAnalysis
{
public:
    DocumentAnalysis(std::shared_ptr<const ThemeDocumentSnapshot> snapshot, AnalysisResult result);

    const ThemeDocumentSnapshot &Snapshot() const { return *snapshot_; }
    const AnalysisResult &Result() const { return result_; }
    const AnalysedObject &Object(size_t k) const { return result_.objects[k]; }

    // The object whose identifier line, parent line or image line is line.
    std::optional<size_t> IdentifierOn(qint64 line) const;
    std::optional<size_t> ParentOn(qint64 line) const;
    // The object and the index of its image.
    std::optional<std::pair<size_t, size_t>> ImageOn(qint64 line) const;
    // The object whose lines hold line.
    std::optional<size_t> ObjectAround(qint64 line) const;
    // The objects that bear name, and those that name it as their parent, in the file's order.
    const std::vector<size_t> &Named(const std::string &name) const;
    const std::vector<size_t> &NamingParent(const std::string &name) const;
    // The names from "Theme" down to the object's node in the outline; empty when the outline
    // leaves it out.
    QStringList OutlinePath(size_t object) const;
    // Why the outline leaves the object out, or nothing when it shows it.
    std::optional<QString> LeftOutReason(size_t object) const;

    // Positions in the client's encoding.
    QJsonObject Range(const LineSpan &span, PositionEncoding encoding) const;
    // From the start of first to the end of last.
    QJsonObject LinesRange(qint64 first, qint64 last, PositionEncoding encoding) const;
    // The byte column of a UTF-16 offset within a line of the theme text.
    size_t ByteColumn(qint64 line, qsizetype utf16Offset) const;
    // Theme bytes as the editor shows them.
    QString Text(std::string_view bytes) const { return snapshot_->TextOf(bytes); }

private:
    std::shared_ptr<const ThemeDocumentSnapshot> snapshot_;
    AnalysisResult result_;
    std::unordered_map<qint64, size_t> identifiers_;
    std::unordered_map<qint64, size_t> parents_;
    std::unordered_map<qint64, std::pair<size_t, size_t>> images_;
    std::vector<size_t> byFirstLine_;
    // Keyed by views of the objects' own names: result_ holds them in place.
    std::unordered_map<std::string_view, std::vector<size_t>> named_;
    std::unordered_map<std::string_view, std::vector<size_t>> namingParent_;
    // The object of each object's node's parent node; -1 at the top, -2 when left out.
    std::vector<qint64> shownUnder_;
    std::unordered_map<size_t, QString> leftOut_;
};

// A position of the client's, within the analysed text: its line and byte column.
struct ThemePosition
{
    qint64 line = 0;
    qsizetype offset = 0; // UTF-16 code units into the line
    size_t byte = 0;
};

} // namespace vl::lsp
