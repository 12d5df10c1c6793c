#pragma once

#include "app/lsp/ThemeAnalyser.h"
#include "core/check/PictureCheck.h"

#include <cstddef>

namespace vl::lsp {

// The analysis behind the server: the report of --check (CheckThemeText) run on the
// document's theme bytes, its problems and the outline it built put in the document's lines.
// Pictures are looked up from the document's folder as --check does, none for a document
// that is no file; lf-line-ends comes from the file on disk, as the editor's text cannot
// show it.
class CheckAnalyser : public ThemeAnalyser
{
public:
    // probe tries to load a picture as --check does; maxMemory is the outlines' budget.
    CheckAnalyser(PictureProbe probe, std::size_t maxMemory)
        : probe_(std::move(probe)), maxMemory_(maxMemory)
    {
    }

    AnalysisResult Analyse(const ThemeDocumentSnapshot &snapshot,
                           const std::atomic<bool> &cancelled) override;

private:
    PictureProbe probe_;
    std::size_t maxMemory_;
};

} // namespace vl::lsp
