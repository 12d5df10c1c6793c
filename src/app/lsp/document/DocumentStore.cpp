/*
 * Keeps the open documents by URI and brings their texts up to date with the client's edits. A
 * range is turned into offsets in the text as the edits before it left it, and the text is
 * replaced there. A range that fits no offsets puts the document out of step, and range edits are
 * then skipped, each with a line in the report, until a whole text arrives.
 */
#include "app/lsp/document/DocumentStore.h"

#include "app/lsp/document/DocumentUri.h"

namespace vl::lsp {

namespace {

QString PositionText(TextPosition position)
{
    return QStringLiteral("%1:%2").arg(position.line).arg(position.character);
}

} // namespace

ChangeReport ApplyChanges(OpenDocument &document, qint64 version,
                          const std::vector<ContentChange> &changes, PositionEncoding encoding)
{
    ChangeReport report;
    const bool wasInStep = document.inStep;
    for (const ContentChange &change : changes) {
        if (!change.range) {
            document.text.SetText(change.text);
            document.inStep = true;
            continue;
        }
        const TextRange range = *change.range;
        if (!document.inStep) {
            report.skipped << QStringLiteral("an edit at %1 while the text is out of step")
                                  .arg(PositionText(range.start));
            continue;
        }
        // Looked up anew for each edit, since the one before may have moved the offsets. Replace
        // needs from <= to, so a reversed range must not reach it.
        const std::optional<qsizetype> from = document.text.OffsetOf(range.start, encoding);
        const std::optional<qsizetype> to = document.text.OffsetOf(range.end, encoding);
        if (!from || !to || *from > *to) {
            report.skipped << QStringLiteral("an edit of %1 to %2, outside the text of %3 lines")
                                  .arg(PositionText(range.start), PositionText(range.end))
                                  .arg(document.text.LineCount());
            document.inStep = false;
            continue;
        }
        document.text.Replace(*from, *to, change.text);
    }
    // Taken even when edits were skipped, so the version follows the client's count while the text
    // may lag behind.
    document.version = version;
    // Compares the state before and after the whole batch: a failed edit followed by a whole text
    // is listed in skipped but does not count as lost step.
    report.lostStep = wasInStep && !document.inStep;
    return report;
}

OpenDocument &DocumentStore::Open(const QString &uri, qint64 version, QString text)
{
    OpenDocument &document = documents_[uri];
    document.uri = uri;
    document.version = version;
    document.text.SetText(std::move(text));
    document.path = LocalPathOf(uri);
    document.inStep = true;
    return document;
}

OpenDocument *DocumentStore::Find(const QString &uri)
{
    const auto found = documents_.find(uri);
    // Points into the hash, so a later Open or Close may leave it dangling.
    return found == documents_.end() ? nullptr : &*found;
}

} // namespace vl::lsp
