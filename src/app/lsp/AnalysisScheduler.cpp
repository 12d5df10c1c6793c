/*
 * Keeps the newest text of each document with a due time and analyses the texts one after another
 * on a worker thread. Update stores a text, Work sleeps until the earliest one is due, and Analyse
 * takes it out, releases the mutex for the slow part and takes it again to publish. The mutex
 * guards the entries, the running analysis, the generation counter and the stop flag. A result
 * reaches the sink only if its generation is still the entry's and its cancelled flag is unset.
 */
#include "app/lsp/AnalysisScheduler.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vl::lsp {

namespace {

AnalysisResult FailedAnalysis(const QString &why)
{
    AnalysisResult result;
    AnalysedProblem problem;
    problem.severity = ProblemSeverity::Error;
    problem.message = QStringLiteral("The analysis failed: %1").arg(why);
    result.problems.push_back(problem);
    return result;
}

// An analysis of a large theme frees hundreds of megabytes in small blocks, which the allocator
// would keep for the next one: they go back to the system while the server waits for edits.
void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

AnalysisScheduler::AnalysisScheduler(ThemeAnalyser &analyser, AnalysisSink &sink, ServerLog &log,
                                     Settings settings)
    : analyser_(analyser), sink_(sink), log_(log), settings_(settings)
{
    // Started in the body, once the mutex, the condition variable and the flags that Work uses at
    // once are constructed.
    thread_ = std::thread([this] { Work(); });
}

AnalysisScheduler::~AnalysisScheduler()
{
    Stop();
}

quint64 AnalysisScheduler::Update(const QString &uri, qint64 version, const QString &text,
                                  const std::optional<std::string> &path, bool readDisk)
{
    quint64 generation = 0;
    {
        const std::lock_guard lock(mutex_);
        Entry &entry = entries_[uri];
        // One counter serves all documents, so a document forgotten and updated again gets a
        // number that no earlier analysis of it carries.
        entry.generation = ++nextGeneration_;
        entry.pending = Pending{version, text, path};
        // Each update moves the due time on: with a pause of 150 ms, texts at 0 and 100 ms give
        // one analysis, at 250 ms at the earliest.
        entry.due = Clock::now() + settings_.pause;
        // A wish for a disk read stays until an analysis takes it, even if later updates do not
        // ask for one.
        entry.readDisk = entry.readDisk || readDisk;
        generation = entry.generation;
        CancelRunning(uri);
    }
    wake_.notify_all();
    return generation;
}

void AnalysisScheduler::Hurry(const QString &uri)
{
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(uri);
        if (found == entries_.end() || !found->pending)
            return;
        found->due = std::min(found->due, Clock::now());
    }
    wake_.notify_all();
}

void AnalysisScheduler::Forget(const QString &uri)
{
    {
        const std::lock_guard lock(mutex_);
        // The analysis under way works on copies; when it takes the lock again it finds no entry,
        // or one of a newer generation, and publishes nothing.
        entries_.remove(uri);
        CancelRunning(uri);
    }
    wake_.notify_all();
}

void AnalysisScheduler::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (running_)
            running_->cancelled->store(true);
    }
    wake_.notify_all();
    // Joined without the lock, which Work needs to finish. The test lets the destructor call Stop
    // after an explicit call.
    if (thread_.joinable())
        thread_.join();
}

void AnalysisScheduler::Work()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        QString next;
        auto due = Clock::time_point::max();
        for (auto entry = entries_.cbegin(); entry != entries_.cend(); ++entry) {
            if (entry->pending && entry->due < due) {
                next = entry.key();
                due = entry->due;
            }
        }
        // The waits need no predicate: after a notification, a timeout or a spurious wake the loop
        // picks the earliest entry anew.
        if (next.isNull())
            wake_.wait(lock);
        else if (due > Clock::now())
            wake_.wait_until(lock, due);
        else
            Analyse(lock, next, entries_[next]);
    }
}

void AnalysisScheduler::Analyse(std::unique_lock<std::mutex> &lock, const QString &uri,
                                Entry &entry)
{
    // entry refers into entries_ and may dangle after the unlock, so whatever the analysis needs
    // is taken out first.
    Pending pending = std::move(*entry.pending);
    entry.pending.reset();
    const quint64 generation = entry.generation;
    const bool readDisk = entry.readDisk && pending.path;
    entry.readDisk = false;
    std::optional<DiskLineEnds> disk = entry.disk;
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    running_ = Running{uri, cancelled};
    lock.unlock();

    // From here until the lock is taken again, entries_ may change: only copies are used.
    if (readDisk) {
        QString error;
        disk = ReadDiskLineEnds(*pending.path, &error);
        if (!disk)
            log_.Write(QStringLiteral("Could not read %1 for its line ends: %2")
                           .arg(Printable(uri), error));
    }
    const auto shared = std::make_shared<ThemeDocumentSnapshot>();
    ThemeDocumentSnapshot &snapshot = *shared;
    snapshot.uri = uri;
    snapshot.version = pending.version;
    snapshot.generation = generation;
    snapshot.path = pending.path;
    snapshot.disk = disk;
    // Every character takes at least one byte of the theme text: a text longer than the limit
    // is not converted at all.
    bool tooLarge = static_cast<size_t>(pending.text.size()) > settings_.largestDocument;
    std::optional<AnalysisResult> result;
    if (!tooLarge) {
        snapshot.text.SetText(std::move(pending.text));
        snapshot.theme = MakeThemeText(snapshot.text);
        tooLarge = snapshot.theme.bytes.size() > settings_.largestDocument;
    }
    if (!tooLarge && !cancelled->load()) {
        try {
            result = analyser_.Analyse(snapshot, *cancelled);
        } catch (const std::exception &error) {
            log_.Write(QStringLiteral("The analysis of %1 failed: %2")
                           .arg(Printable(uri), QString::fromUtf8(error.what())));
            result = FailedAnalysis(QString::fromUtf8(error.what()));
        }
    }

    lock.lock();
    running_.reset();
    const auto found = entries_.find(uri);
    if (found != entries_.end()) {
        // Kept even from a stale analysis: the entry's readDisk was cleared above, so the next
        // analysis may not read the file again.
        if (readDisk)
            found->disk = disk;
        if (found->generation == generation && !cancelled->load() && !stopping_) {
            if (tooLarge)
                sink_.TooLarge(uri, snapshot.version, generation, settings_.largestDocument);
            else if (result)
                sink_.Analysed(shared, std::move(*result));
        }
    }
    wake_.notify_all();
    // Trimming runs unlocked so that Update and the others need not wait for it; Work needs the
    // lock held on return.
    lock.unlock();
    ReturnFreedMemory();
    lock.lock();
}

void AnalysisScheduler::CancelRunning(const QString &uri)
{
    if (running_ && running_->uri == uri)
        running_->cancelled->store(true);
}

} // namespace vl::lsp
