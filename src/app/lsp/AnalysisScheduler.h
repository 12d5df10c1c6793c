#pragma once

#include "app/lsp/AnalysisResult.h"
#include "app/lsp/ThemeAnalyser.h"
#include "app/lsp/document/ThemeDocumentSnapshot.h"
#include "app/lsp/protocol/ServerLog.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vl::lsp {

// Where the results of the analyses go. Called on the scheduler's thread with its lock held,
// so that no newer text can come between the check that a result is current and its
// publication.
class AnalysisSink
{
public:
    virtual ~AnalysisSink() = default;
    virtual void Analysed(std::shared_ptr<const ThemeDocumentSnapshot> snapshot,
                          AnalysisResult result) = 0;
    // Instead of an analysis: the document's theme text has more than largest bytes.
    virtual void TooLarge(const QString &uri, qint64 version, quint64 generation,
                          size_t largest) = 0;
};

// Runs the analyses on a thread of its own, one at a time, so that the client's messages are
// read on while one runs. A document is analysed once no newer text has come for the pause,
// and for its newest text only; a newer text or its closing makes the analysis under way
// stale (its cancelled flag turns true), and a stale result is never published.
class AnalysisScheduler
{
public:
    struct Settings
    {
        std::chrono::milliseconds pause{150};
        size_t largestDocument = 0; // theme bytes
    };

    AnalysisScheduler(ThemeAnalyser &analyser, AnalysisSink &sink, ServerLog &log,
                      Settings settings);
    ~AnalysisScheduler();
    AnalysisScheduler(const AnalysisScheduler &) = delete;
    AnalysisScheduler &operator=(const AnalysisScheduler &) = delete;

    // The newest text of a document. readDisk: the file is read again for its line ends
    // (at open and at save; the first text of a document always reads it).
    // Returns the text's generation, which the snapshot of its analysis carries.
    quint64 Update(const QString &uri, qint64 version, const QString &text,
                   const std::optional<std::string> &path, bool readDisk);
    // The document's pending text is analysed without waiting for the pause: a request needs
    // its result.
    void Hurry(const QString &uri);
    // Drops what is pending for the document; once this returns, nothing is published for it
    // until its next Update.
    void Forget(const QString &uri);
    // Ends the thread, the analysis under way made stale.
    void Stop();

private:
    using Clock = std::chrono::steady_clock;

    struct Pending
    {
        qint64 version = 0;
        QString text;
        std::optional<std::string> path;
    };

    struct Entry
    {
        quint64 generation = 0;
        std::optional<Pending> pending;
        Clock::time_point due;
        bool readDisk = true;
        std::optional<DiskLineEnds> disk;
    };

    struct Running
    {
        QString uri;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    void Work();
    void Analyse(std::unique_lock<std::mutex> &lock, const QString &uri, Entry &entry);
    void CancelRunning(const QString &uri);

    ThemeAnalyser &analyser_;
    AnalysisSink &sink_;
    ServerLog &log_;
    const Settings settings_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    QHash<QString, Entry> entries_;
    std::optional<Running> running_;
    quint64 nextGeneration_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vl::lsp
