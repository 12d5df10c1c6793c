#pragma once

#include "app/lsp/AnalysisResult.h"
#include "app/lsp/document/ThemeDocumentSnapshot.h"

#include <atomic>

namespace vl::lsp {

// Analyses one version of a document, off the thread that reads the client's messages.
class ThemeAnalyser
{
public:
    virtual ~ThemeAnalyser() = default;
    // cancelled turns true when a newer text makes the result stale or the document closes: the
    // result is then thrown away, so the analysis may stop early and return anything. An
    // exception is logged and shown as one diagnostic.
    virtual AnalysisResult Analyse(const ThemeDocumentSnapshot &snapshot,
                                   const std::atomic<bool> &cancelled) = 0;
};

} // namespace vl::lsp
