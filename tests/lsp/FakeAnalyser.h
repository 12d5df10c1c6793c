#pragma once

#include "app/lsp/ThemeAnalyser.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Stands in for the analysis: every "BAD" in a line is an error on that word (code "bad-word",
// the first other "BAD" line as related information), a file with line feeds alone on disk an
// "lf-line-ends" error. While held, Analyse waits until released, so that a test can act
// while an analysis runs.
class FakeAnalyser : public vl::lsp::ThemeAnalyser
{
public:
    vl::lsp::AnalysisResult Analyse(const vl::lsp::ThemeDocumentSnapshot &snapshot,
                                    const std::atomic<bool> &) override
    {
        {
            std::unique_lock lock(mutex_);
            seen_.push_back(snapshot);
            ++started_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
        }
        vl::lsp::AnalysisResult result;
        std::vector<vl::lsp::LineSpan> words;
        const std::string &bytes = snapshot.theme.bytes;
        for (size_t line = 0; line < snapshot.theme.lineStarts.size(); ++line) {
            const size_t start = snapshot.theme.lineStarts[line];
            const size_t end = line + 1 < snapshot.theme.lineStarts.size()
                                   ? snapshot.theme.lineStarts[line + 1] - 2
                                   : bytes.size();
            const size_t found = bytes.substr(start, end - start).find("BAD");
            if (found != std::string::npos)
                words.push_back({qint64(line), found, found + 3});
        }
        for (size_t i = 0; i < words.size(); ++i) {
            vl::lsp::AnalysedProblem problem;
            problem.code = QStringLiteral("bad-word");
            problem.severity = vl::lsp::ProblemSeverity::Error;
            problem.message = QStringLiteral("a bad word");
            problem.span = words[i];
            if (words.size() > 1)
                problem.related.push_back({words[i == 0 ? 1 : 0], QStringLiteral("also here")});
            result.problems.push_back(problem);
        }
        if (snapshot.disk && snapshot.disk->HasLfLineEnds()) {
            vl::lsp::AnalysedProblem problem;
            problem.code = QStringLiteral("lf-line-ends");
            problem.severity = vl::lsp::ProblemSeverity::Error;
            problem.span.line = snapshot.disk->firstLoneLine;
            result.problems.push_back(problem);
        }
        const std::lock_guard lock(mutex_);
        ++finished_;
        changed_.notify_all();
        return result;
    }

    void Hold()
    {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release()
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits until count analyses have started (or finished); false after five seconds.
    bool WaitStarted(int count) { return WaitFor(started_, count); }
    bool WaitFinished(int count) { return WaitFor(finished_, count); }

    int Started()
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<vl::lsp::ThemeDocumentSnapshot> Seen()
    {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    bool WaitFor(const int &counter, int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return counter >= count; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int started_ = 0;
    int finished_ = 0;
    std::vector<vl::lsp::ThemeDocumentSnapshot> seen_;
};
