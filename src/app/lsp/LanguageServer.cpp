/*
 * Serves an editor's language-server messages about theme documents. Receive hands each body to
 * the dispatcher, which calls the handler registered for its method; the handlers that change text
 * pass it to the scheduler and keep the generation it returns. The scheduler's thread reports back
 * through Analysed or TooLarge, which publish diagnostics and store the outcome in analyses_ under
 * analysesMutex_. A feature request waits on analysed_ until the stored generation has caught up
 * with its document, then runs the answer registered for its method. The encoding chosen in
 * Initialize governs positions in both directions.
 */
#include "app/lsp/LanguageServer.h"

#include "app/desktop/Version.h"
#include "app/lsp/DiagnosticPublisher.h"
#include "app/lsp/ThemeEdits.h"
#include "app/lsp/ThemeFeatures.h"
#include "app/lsp/protocol/JsonParams.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vl::lsp {

namespace {

const QString kParams = QString();

// However large the theme, its analysis ends well before this; a request waits no longer.
constexpr std::chrono::seconds kLongestWait{60};

} // namespace

LanguageServer::LanguageServer(MessageWriter &writer, ServerLog &log, ThemeAnalyser &analyser,
                               const LanguageServerOptions &options)
    : writer_(writer), log_(log), dispatcher_(writer, log),
      scheduler_(analyser, *this, log, {options.pause, options.LargestDocument()})
{
    // The gate leaves it to lifecycle_ whether a message is admitted in the server's present
    // state, so the handlers below don't check that themselves.
    dispatcher_.SetGate(
        [this](const QString &method, bool request) { return lifecycle_.Admit(method, request); });
    dispatcher_.OnRequest(QStringLiteral("initialize"),
                          [this](const QJsonValue &params) { return Initialize(params); });
    dispatcher_.OnNotification(QStringLiteral("initialized"), [](const QJsonValue &) {});
    // The destructor stops the scheduler as well, so Stop has to bear being called twice.
    dispatcher_.OnRequest(QStringLiteral("shutdown"), [this](const QJsonValue &) {
        lifecycle_.Shutdown();
        scheduler_.Stop();
        return QJsonValue(QJsonValue::Null);
    });
    dispatcher_.OnNotification(QStringLiteral("exit"),
                               [this](const QJsonValue &) { lifecycle_.Exit(); });
    dispatcher_.OnNotification(QStringLiteral("textDocument/didOpen"),
                               [this](const QJsonValue &params) { DidOpen(params); });
    dispatcher_.OnNotification(QStringLiteral("textDocument/didChange"),
                               [this](const QJsonValue &params) { DidChange(params); });
    dispatcher_.OnNotification(QStringLiteral("textDocument/didSave"),
                               [this](const QJsonValue &params) { DidSave(params); });
    dispatcher_.OnNotification(QStringLiteral("textDocument/didClose"),
                               [this](const QJsonValue &params) { DidClose(params); });
    dispatcher_.OnNotification(QStringLiteral("$/cancelRequest"),
                               [this](const QJsonValue &params) { CancelRequest(params); });
    // Has to come before the loop, which copies each answer out of answers_ while registering it.
    AddAnswers();
    for (const ServerFeature &feature : ServerFeatures()) {
        if (!feature.method || !feature.announced)
            continue;
        const RequestTarget target = feature.target;
        // A method without an entry gets a default Answer, which FeatureRequest recognises as
        // empty and answers with null.
        const Answer answer = answers_.value(QString::fromLatin1(feature.method));
        // target and answer are captured by value, because the lambda outlives this loop's
        // variables.
        dispatcher_.OnRequest(QString::fromLatin1(feature.method),
                              [this, target, answer](const QJsonValue &params) {
                                  return FeatureRequest(params, target, answer);
                              });
    }
}

// Fills the table from method to answer. FeatureRequest calls each entry with the analysis, the
// raw params and the position; the position holds only default values unless the feature's target
// is Position, which is why several entries ignore it.
void LanguageServer::AddAnswers()
{
    // Loads the encoding when an answer runs, not now: this is called from the constructor, before
    // Initialize has chosen one.
    const auto encoding = [this] { return encoding_.load(); };
    answers_.insert(QStringLiteral("textDocument/documentSymbol"),
                    [encoding](const DocumentAnalysis &analysis, const QJsonObject &,
                               ThemePosition) { return DocumentSymbols(analysis, encoding()); });
    answers_.insert(QStringLiteral("textDocument/foldingRange"),
                    [](const DocumentAnalysis &analysis, const QJsonObject &, ThemePosition) {
                        return FoldingRanges(analysis);
                    });
    answers_.insert(QStringLiteral("textDocument/documentLink"),
                    [encoding](const DocumentAnalysis &analysis, const QJsonObject &,
                               ThemePosition) { return DocumentLinks(analysis, encoding()); });
    answers_.insert(QStringLiteral("textDocument/definition"),
                    [encoding](const DocumentAnalysis &analysis, const QJsonObject &,
                               ThemePosition at) { return Definition(analysis, at, encoding()); });
    answers_.insert(
        QStringLiteral("textDocument/references"),
        [encoding](const DocumentAnalysis &analysis, const QJsonObject &params, ThemePosition at) {
            const std::optional<QJsonObject> context =
                OptionalObject(params, QStringLiteral("context"), kParams);
            // Without a context, or with a value that is not a boolean, this is false and the
            // declaration is not asked for.
            const bool declaration =
                context && context->value(QStringLiteral("includeDeclaration")).toBool();
            return References(analysis, at, declaration, encoding());
        });
    answers_.insert(QStringLiteral("textDocument/hover"),
                    [encoding](const DocumentAnalysis &analysis, const QJsonObject &,
                               ThemePosition at) { return Hover(analysis, at, encoding()); });
    answers_.insert(QStringLiteral("textDocument/completion"),
                    [encoding](const DocumentAnalysis &analysis, const QJsonObject &,
                               ThemePosition at) { return Completion(analysis, at, encoding()); });
    answers_.insert(
        QStringLiteral("textDocument/prepareRename"),
        [encoding](const DocumentAnalysis &analysis, const QJsonObject &, ThemePosition at) {
            return PrepareRename(analysis, at, encoding());
        });
    answers_.insert(
        QStringLiteral("textDocument/rename"),
        [encoding](const DocumentAnalysis &analysis, const QJsonObject &params, ThemePosition at) {
            const QString name = StringMember(params, QStringLiteral("newName"), kParams);
            return Rename(analysis, at, name, encoding());
        });
    answers_.insert(
        QStringLiteral("textDocument/codeAction"),
        [encoding](const DocumentAnalysis &analysis, const QJsonObject &params, ThemePosition) {
            // Only the lines of the range are passed on; its columns play no part in choosing the
            // actions.
            const TextRange range = RangeMember(params, QStringLiteral("range"), kParams);
            QJsonArray diagnostics;
            // Both the context and its diagnostics may be absent; CodeActions then gets an empty
            // array.
            if (const auto context = OptionalObject(params, QStringLiteral("context"), kParams))
                diagnostics = OptionalArray(*context, QStringLiteral("diagnostics"),
                                            QStringLiteral("context"))
                                  .value_or(QJsonArray());
            return CodeActions(analysis, range.start.line, range.end.line, diagnostics, encoding());
        });
}

LanguageServer::~LanguageServer()
{
    // The scheduler's thread calls back into this server: it ends first.
    scheduler_.Stop();
}

void LanguageServer::Receive(const QByteArray &body)
{
    dispatcher_.Dispatch(body);
}

void LanguageServer::Analysed(std::shared_ptr<const ThemeDocumentSnapshot> snapshot,
                              AnalysisResult result)
{
    // Written while snapshot and result are still whole, as both are moved from further down. This
    // runs on the scheduler's thread while encoding_ is set by Initialize, hence its atomic
    // access.
    writer_.WriteBody(DiagnosticsMessage(*snapshot, result, encoding_));
    // Copied out first, since the call below moves snapshot away and the order in which function
    // arguments are evaluated is not fixed.
    const QString uri = snapshot->uri;
    const quint64 generation = snapshot->generation;
    Store(uri, {generation,
                std::make_shared<const DocumentAnalysis>(std::move(snapshot), std::move(result))});
}

void LanguageServer::TooLarge(const QString &uri, qint64 version, quint64 generation,
                              size_t largest)
{
    log_.Write(QStringLiteral("%1 is too large to analyse").arg(Printable(uri)));
    writer_.Write(TooLargeMessage(uri, version, largest));
    // An entry without an analysis still carries its generation: a request waiting for this text
    // wakes up and answers null, instead of waiting until kLongestWait has passed.
    Store(uri, {generation, nullptr});
}

void LanguageServer::Store(const QString &uri, Stored stored)
{
    // Takes the old entry out of the map and is destroyed only when the function ends, so that
    // freeing a large analysis doesn't hold up others at the mutex.
    Stored replaced;
    {
        const std::lock_guard lock(analysesMutex_);
        Stored &slot = analyses_[uri];
        replaced = std::move(slot);
        slot = std::move(stored);
    }
    // Wakes every waiter, and each checks the entry of its own document again.
    analysed_.notify_all();
}

void LanguageServer::Drop(const QString &uri)
{
    // Declared before the lock and so destroyed after it: the analysis is freed once the mutex is
    // released.
    Stored dropped;
    const std::lock_guard lock(analysesMutex_);
    if (analyses_.contains(uri))
        dropped = analyses_.take(uri);
}

std::shared_ptr<const DocumentAnalysis>
LanguageServer::CurrentAnalysis(const OpenDocument &document)
{
    // PutOutOfStep has dropped the document's analysis and nothing is scheduled for it, so waiting
    // would only use up the time limit.
    if (!document.inStep)
        return nullptr;
    // Asked before the mutex is taken. The awaited analysis arrives through Store, which needs
    // that mutex; wait_for gives it up while it sleeps.
    scheduler_.Hurry(document.uri);
    std::unique_lock lock(analysesMutex_);
    // The condition is checked before sleeping and after each wake-up, so an analysis already
    // there is used at once. For a document at generation 5, a stored 4 keeps waiting and a 5 ends
    // the wait. False means that the time ran out.
    const bool current = analysed_.wait_for(lock, kLongestWait, [&] {
        const auto found = analyses_.constFind(document.uri);
        return found != analyses_.cend() && found->generation >= document.generation;
    });
    if (!current) {
        log_.Write(QStringLiteral("%1: no analysis of its newest text to answer from")
                       .arg(Printable(document.uri)));
        return nullptr;
    }
    // The shared pointer is copied under the lock, so the analysis stays alive for the caller even
    // if Store replaces it meanwhile. It is null after TooLarge.
    return analyses_.value(document.uri).analysis;
}

QJsonValue LanguageServer::Initialize(const QJsonValue &value)
{
    const QJsonObject params = ObjectAt(value, kParams);
    QStringList encodings;
    QString client;
    if (const auto capabilities = OptionalObject(params, QStringLiteral("capabilities"), kParams)) {
        if (const auto general =
                OptionalObject(*capabilities, QStringLiteral("general"), "capabilities")) {
            const QString where = QStringLiteral("capabilities.general.positionEncodings");
            const auto offered = OptionalArray(*general, QStringLiteral("positionEncodings"),
                                               QStringLiteral("capabilities.general"));
            for (const QJsonValue &encoding : offered.value_or(QJsonArray())) {
                // A single entry that is not a string refuses the whole request; it is not
                // skipped.
                if (!encoding.isString())
                    throw RpcError(ErrorCode::InvalidParams,
                                   where + QStringLiteral(": strings expected"));
                encodings << encoding.toString();
            }
        }
    }
    if (const auto info = OptionalObject(params, QStringLiteral("clientInfo"), kParams))
        client = OptionalString(*info, QStringLiteral("name"), QStringLiteral("clientInfo"))
                     .value_or(QString());
    // Everything that can be refused in the params has been read by now, so a malformed request
    // leaves the lifecycle and the encoding as they were.
    lifecycle_.Initialize();
    encoding_ = ChosenEncoding(encodings);
    log_.Write(QStringLiteral("Initialized by %1; positions in %2")
                   .arg(client.isEmpty() ? QStringLiteral("a client") : Printable(client),
                        PositionEncodingName(encoding_)));
    // The capabilities are built from the encoding just stored, so the client is told the one in
    // which its positions will be read.
    return QJsonObject{
        {QStringLiteral("capabilities"), ServerCapabilities(encoding_)},
        {QStringLiteral("serverInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("vlanalyse")},
                     {QStringLiteral("version"), QString::fromLatin1(kProgramVersion)}}}};
}

void LanguageServer::DidOpen(const QJsonValue &value)
{
    const QJsonObject params = ObjectAt(value, kParams);
    const QJsonObject item = ObjectMember(params, QStringLiteral("textDocument"), kParams);
    const QString where = QStringLiteral("textDocument");
    const QString uri = StringMember(item, QStringLiteral("uri"), where);
    const qint64 version = IntegerMember(item, QStringLiteral("version"), where);
    const QString text = StringMember(item, QStringLiteral("text"), where);
    if (documents_.Find(uri))
        log_.Write(QStringLiteral("%1 opened again: its text replaced").arg(Printable(uri)));
    // The generation that Update returns is kept with the document, as CurrentAnalysis measures
    // stored analyses against it. The last argument is true here and on a save, but false for an
    // edit.
    OpenDocument &document = documents_.Open(uri, version, text);
    document.generation =
        scheduler_.Update(uri, version, document.text.Text(), document.path, true);
}

void LanguageServer::DidChange(const QJsonValue &value)
{
    const QJsonObject params = ObjectAt(value, kParams);
    // Stays outside the try block: when the document is not open, there is none to put out of
    // step.
    OpenDocument &document = OpenDocumentOf(params);
    std::vector<ContentChange> changes;
    qint64 version = 0;
    // All edits are read before the first is applied, so a malformed one never leaves the text
    // half changed.
    try {
        const QString where = QStringLiteral("textDocument");
        version =
            IntegerMember(ObjectMember(params, where, kParams), QStringLiteral("version"), where);
        const QJsonArray edits = ArrayMember(params, QStringLiteral("contentChanges"), kParams);
        for (qsizetype i = 0; i < edits.size(); ++i) {
            const QString at = QStringLiteral("contentChanges[%1]").arg(i);
            const QJsonObject edit = ObjectAt(edits[i], at);
            ContentChange change;
            // A change without a range carries the whole new text of the document, so range stays
            // unset.
            if (edit.contains(QStringLiteral("range")))
                change.range = RangeMember(edit, QStringLiteral("range"), at);
            change.text = StringMember(edit, QStringLiteral("text"), at);
            changes.push_back(std::move(change));
        }
    } catch (const RpcError &) {
        // The edits are lost: the text no longer follows the editor's.
        if (document.inStep)
            PutOutOfStep(document);
        // The dispatcher still gets the error after the document has been marked.
        throw;
    }
    const ChangeReport report = ApplyChanges(document, version, changes, encoding_);
    for (const QString &skipped : report.skipped)
        log_.Write(QStringLiteral("%1: skipped %2").arg(Printable(document.uri), skipped));
    // An edit that could not be applied withdraws the document. One that is still out of step
    // after these changes is not analysed either, as its text is not the editor's.
    if (report.lostStep)
        PutOutOfStep(document);
    else if (document.inStep)
        document.generation = scheduler_.Update(document.uri, document.version,
                                                document.text.Text(), document.path, false);
}

void LanguageServer::DidSave(const QJsonValue &value)
{
    OpenDocument &document = OpenDocumentOf(ObjectAt(value, kParams));
    // The file's line ends may have changed with the save.
    if (document.inStep)
        document.generation = scheduler_.Update(document.uri, document.version,
                                                document.text.Text(), document.path, true);
}

void LanguageServer::DidClose(const QJsonValue &value)
{
    const QString uri = DocumentUriOf(ObjectAt(value, kParams));
    // Closing a document that is not open is only logged, and the steps below still clear whatever
    // the editor may show for it.
    if (!documents_.Close(uri))
        log_.Write(QStringLiteral("%1 closed, which was not open").arg(Printable(uri)));
    // The order matters: if Drop came first, an analysis that ended between the two calls would be
    // stored again. The empty diagnostics go out last, to replace what was published before.
    scheduler_.Forget(uri);
    Drop(uri);
    writer_.Write(ClearedMessage(uri));
}

void LanguageServer::CancelRequest(const QJsonValue &value)
{
    // Requests are answered as they come, before the next message is read: by the time a
    // cancellation is read, its request has its answer.
    const QJsonValue id = ObjectAt(value, kParams).value(QStringLiteral("id"));
    // Only the shape of the id is checked. isDouble also holds for whole numbers, so integer ids
    // pass.
    if (!id.isString() && !id.isDouble())
        throw RpcError(ErrorCode::InvalidParams, QStringLiteral("id: an integer or a string "
                                                                "expected"));
}

// Checks the request's positions against the open document first, so that a bad one is refused
// without waiting for an analysis. Only then does it fetch the analysis and translate the position
// for the answer.
QJsonValue LanguageServer::FeatureRequest(const QJsonValue &value, RequestTarget target,
                                          const Answer &answer)
{
    const QJsonObject params = ObjectAt(value, kParams);
    const OpenDocument &document = OpenDocumentOf(params);
    const auto inside = [&](TextPosition position, const QString &what) {
        if (!document.text.OffsetOf(position, encoding_))
            throw RpcError(ErrorCode::InvalidParams,
                           QStringLiteral("%1: line %2 is outside the document's %3 lines")
                               .arg(what)
                               .arg(position.line)
                               .arg(document.text.LineCount()));
    };
    std::optional<TextPosition> position;
    if (target == RequestTarget::Position) {
        position = PositionMember(params, QStringLiteral("position"), kParams);
        inside(*position, QStringLiteral("position"));
    } else if (target == RequestTarget::Range) {
        const TextRange range = RangeMember(params, QStringLiteral("range"), kParams);
        inside(range.start, QStringLiteral("range.start"));
        inside(range.end, QStringLiteral("range.end"));
    }
    const std::shared_ptr<const DocumentAnalysis> analysis = CurrentAnalysis(document);
    // Null rather than an error: the document may be out of step or too large, its analysis may
    // not have come in time, or the method has no answer.
    if (!analysis || !answer)
        return QJsonValue(QJsonValue::Null);
    ThemePosition at;
    if (position) {
        // The analysed text is the document's newest: the position holds in it.
        const TextDocument &text = analysis->Snapshot().text;
        // Dereferenced without a test because inside has already accepted this position for the
        // same text.
        const qsizetype offset = *text.OffsetOf(*position, encoding_);
        // Keeps the line within the text, should OffsetOf accept a position past the last line.
        // The offset is then counted from the start of the line kept: with a line start of 40,
        // offset 47 gives 7.
        at.line = std::min<qint64>(position->line, text.LineCount() - 1);
        at.offset = offset - text.LineStart(at.line);
        at.byte = analysis->ByteColumn(at.line, at.offset);
    }
    return answer(*analysis, params, at);
}

// Withdraws a document whose text can no longer be relied on. With inStep false, CurrentAnalysis
// gives up at once; Forget and Drop keep the order they have in DidClose, and the warning then
// replaces the diagnostics of the lost text.
void LanguageServer::PutOutOfStep(OpenDocument &document)
{
    document.inStep = false;
    log_.Write(QStringLiteral("%1 is out of step with the editor until its whole text comes")
                   .arg(Printable(document.uri)));
    scheduler_.Forget(document.uri);
    Drop(document.uri);
    writer_.Write(OutOfStepMessage(document.uri, document.version));
}

// Turns a missing document into an InvalidParams error, so callers can use the reference without a
// check.
OpenDocument &LanguageServer::OpenDocumentOf(const QJsonObject &params)
{
    const QString uri = DocumentUriOf(params);
    OpenDocument *document = documents_.Find(uri);
    if (!document)
        throw RpcError(ErrorCode::InvalidParams,
                       QStringLiteral("%1 is not an open document").arg(Printable(uri)));
    return *document;
}

} // namespace vl::lsp
