#pragma once

#include "app/lsp/document/TextDocument.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace vl::lsp {

// An edit as "didChange" sends it: a range replaced with text, or without a range the whole
// text.
struct ContentChange
{
    std::optional<TextRange> range;
    QString text;
};

struct OpenDocument
{
    QString uri;
    qint64 version = 0;
    TextDocument text;
    std::optional<std::string> path; // for a "file:" document
    // The generation the scheduler gave the newest text: its analysis carries the same.
    quint64 generation = 0;
    // False once an edit could not be applied (its range lay outside the text): the server's
    // text is no longer the editor's, so range edits are skipped until a whole text comes.
    bool inStep = true;
};

// What the edits of one "didChange" did; the texts say why edits were not applied.
struct ChangeReport
{
    QStringList skipped;
    bool lostStep = false; // these edits put a document in step out of step
};

// Applies the edits in order, each to the text the edits before it left, and takes the
// version. A range outside the text (a line past the end, or a start after the end) puts the
// document out of step; a whole text brings it back.
ChangeReport ApplyChanges(OpenDocument &document, qint64 version,
                          const std::vector<ContentChange> &changes, PositionEncoding encoding);

// The documents the client has open, by URI.
class DocumentStore
{
public:
    // Opening a URI that is open already replaces its document.
    OpenDocument &Open(const QString &uri, qint64 version, QString text);
    OpenDocument *Find(const QString &uri);
    bool Close(const QString &uri) { return documents_.remove(uri) > 0; }
    qsizetype Count() const { return documents_.size(); }

private:
    QHash<QString, OpenDocument> documents_;
};

} // namespace vl::lsp
