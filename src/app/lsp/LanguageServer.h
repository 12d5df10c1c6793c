#pragma once

#include "app/lsp/AnalysisScheduler.h"
#include "app/lsp/DocumentAnalysis.h"
#include "app/lsp/ThemeAnalyser.h"
#include "app/lsp/document/DocumentStore.h"
#include "app/lsp/protocol/JsonRpcDispatcher.h"
#include "app/lsp/protocol/LanguageServerOptions.h"
#include "app/lsp/protocol/MessageWriter.h"
#include "app/lsp/protocol/ServerCapabilities.h"
#include "app/lsp/protocol/ServerLifecycle.h"
#include "app/lsp/protocol/ServerLog.h"

#include <QByteArray>
#include <QJsonValue>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vl::lsp {

// The server behind the framing: takes one message body at a time on the thread that reads
// them, keeps the open documents, and has them analysed by the scheduler, whose results it
// publishes as diagnostics.
class LanguageServer : private AnalysisSink
{
public:
    LanguageServer(MessageWriter &writer, ServerLog &log, ThemeAnalyser &analyser,
                   const LanguageServerOptions &options);
    ~LanguageServer() override;

    void Receive(const QByteArray &body);
    // "exit" came, or the client can no longer be written to.
    bool Ended() const { return lifecycle_.Ended() || writer_.Failed(); }
    // 0 after "shutdown", 1 without.
    int ExitStatus() const { return lifecycle_.ExitStatus(); }
    // Ends the analyses (at the end of the input, or after "exit").
    void Stop() { scheduler_.Stop(); }

private:
    // A feature's answer from the document's analysis and the request's position (the start of
    // the document for requests without one).
    using Answer = std::function<QJsonValue(const DocumentAnalysis &, const QJsonObject &params,
                                            ThemePosition at)>;
    // The newest analysis of a document, or the mark of a document too large to analyse.
    struct Stored
    {
        quint64 generation = 0;
        std::shared_ptr<const DocumentAnalysis> analysis;
    };

    void Analysed(std::shared_ptr<const ThemeDocumentSnapshot> snapshot,
                  AnalysisResult result) override;
    void TooLarge(const QString &uri, qint64 version, quint64 generation, size_t largest) override;
    void Store(const QString &uri, Stored stored);
    void Drop(const QString &uri);
    // The analysis of the document's newest text, waited for (its pause cut short); null when
    // there is none to give (the text is too large, or not known).
    std::shared_ptr<const DocumentAnalysis> CurrentAnalysis(const OpenDocument &document);
    void AddAnswers();

    QJsonValue Initialize(const QJsonValue &params);
    void DidOpen(const QJsonValue &params);
    void DidChange(const QJsonValue &params);
    void DidSave(const QJsonValue &params);
    void DidClose(const QJsonValue &params);
    void CancelRequest(const QJsonValue &params);
    // The request of a feature: its document and position checked, answered from the analysis
    // of the document's newest text; null ("nothing here") when the document has none.
    QJsonValue FeatureRequest(const QJsonValue &params, RequestTarget target, const Answer &answer);
    void PutOutOfStep(OpenDocument &document);
    OpenDocument &OpenDocumentOf(const QJsonObject &params);

    MessageWriter &writer_;
    ServerLog &log_;
    JsonRpcDispatcher dispatcher_;
    ServerLifecycle lifecycle_;
    DocumentStore documents_;
    std::atomic<PositionEncoding> encoding_ = PositionEncoding::Utf16;
    QHash<QString, Answer> answers_;
    std::mutex analysesMutex_;
    std::condition_variable analysed_;
    QHash<QString, Stored> analyses_;
    // Declared last: its thread calls back into the members above.
    AnalysisScheduler scheduler_;
};

} // namespace vl::lsp
