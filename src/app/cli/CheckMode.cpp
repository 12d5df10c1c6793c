/*
 * Checks one theme and writes its findings as text or JSON, the exit status telling a clean theme,
 * one with errors and an unreadable one apart. CheckOptionsFor turns the parsed command line into
 * options, and RunCheck collects the findings first and writes the report only when they are
 * complete.
 */
#include "app/cli/CheckMode.h"

#include "app/cli/BatchMode.h"
#include "app/cli/CommandLine.h"

#include "app/PictureLoader.h"
#include "core/check/ThemeCheck.h"
#include "core/check/ThemeReport.h"
#include "core/outline/MemoryBudget.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"

#include <exception>

int RunCheck(const CheckOptions &options, std::ostream &out, std::ostream &err)
{
    return RunCheck(options, StreamSink(out), err);
}

int RunCheck(const CheckOptions &options, const vl::ByteSink &out, std::ostream &err)
{
    try {
        // Made first, so that it outlives what it is charged for.
        vl::MemoryBudget budget;
        if (options.maxMemory > 0)
            budget.SetLimit(options.maxMemory);
        vl::ThemeFindings findings;
        // A try of its own around the reading alone: StreamSink throws EFileError too, and a
        // failed write has to end with status 1, not with the unreadable status.
        try {
            vl::CheckTheme(options.themePath, options.pictureFolder, PictureLoader::ProblemOf,
                           options.maxMemory, findings);
        } catch (const vl::EFileError &error) {
            err << error.what() << '\n';
            return kCheckUnreadable;
        }
        // The analysis is gone; a budget of its size goes on for the lists and the output.
        findings.Charge(&budget);
        if (options.json)
            vl::WriteJsonReport(options.shownPath, findings, out, &budget);
        else
            vl::WriteTextReport(options.shownPath, findings, out, &budget);
        // Only errors count here: a report holding nothing but lesser findings still returns 0.
        return findings.Counts().errors > 0 ? kCheckFoundErrors : kCheckClean;
    } catch (const vl::EBrokenPipe &) {
        return kCheckFoundErrors;
    } catch (const std::bad_alloc &) {
        // The budget object is already destroyed in this handler, so the limit is worked out again
        // from the options.
        err << vl::MemoryBudget::ExhaustedText(
                   options.maxMemory > 0 ? options.maxMemory : vl::MemoryBudget::DefaultLimit())
            << '\n';
    } catch (const std::exception &error) {
        err << error.what() << '\n';
    }
    return kCheckFoundErrors;
}

CheckOptions CheckOptionsFor(const CommandLineRequest &request)
{
    CheckOptions options;
    options.themePath = vl::FileNameBytes(request.themeFile);
    options.shownPath = request.themeFile;
    // Left empty without --theme-dir, which stands for the theme file's own folder; cleaning an
    // empty path here could turn it into some other folder.
    if (!request.themeDir.isEmpty())
        options.pictureFolder =
            vl::CleanPath(vl::AbsolutePath(vl::FileNameBytes(request.themeDir)));
    options.json = request.json;
    options.maxMemory = request.maxMemory;
    return options;
}
