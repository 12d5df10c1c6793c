#pragma once

#include "app/lsp/AnalysisScheduler.h"
#include "app/lsp/DocumentStore.h"
#include "app/lsp/JsonRpcDispatcher.h"
#include "app/lsp/LanguageServerOptions.h"
#include "app/lsp/MessageWriter.h"
#include "app/lsp/ServerCapabilities.h"
#include "app/lsp/ServerLifecycle.h"
#include "app/lsp/ServerLog.h"
#include "app/lsp/ThemeAnalyser.h"

#include <QByteArray>
#include <QJsonValue>

#include <atomic>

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
    void Analysed(const ThemeDocumentSnapshot &snapshot, const AnalysisResult &result) override;
    void TooLarge(const QString &uri, qint64 version, size_t largest) override;

    QJsonValue Initialize(const QJsonValue &params);
    void DidOpen(const QJsonValue &params);
    void DidChange(const QJsonValue &params);
    void DidSave(const QJsonValue &params);
    void DidClose(const QJsonValue &params);
    void CancelRequest(const QJsonValue &params);
    // The request of a feature whose answer is not built yet: its parameters are checked, and
    // the answer is null ("nothing here").
    QJsonValue FeatureRequest(const QJsonValue &params, RequestTarget target);
    void PutOutOfStep(OpenDocument &document);
    OpenDocument &OpenDocumentOf(const QJsonObject &params);

    MessageWriter &writer_;
    ServerLog &log_;
    JsonRpcDispatcher dispatcher_;
    ServerLifecycle lifecycle_;
    DocumentStore documents_;
    std::atomic<PositionEncoding> encoding_ = PositionEncoding::Utf16;
    AnalysisScheduler scheduler_;
};

} // namespace vl::lsp
