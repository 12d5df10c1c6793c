#include "app/cli/CheckMode.h"

#include "app/cli/CommandLine.h"

#include "app/PictureLoader.h"
#include "core/check/ThemeCheck.h"
#include "core/check/ThemeReport.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"

#include <exception>

namespace {

void Write(std::ostream &out, const QByteArray &bytes)
{
    out.write(bytes.constData(), bytes.size());
    out.flush();
    if (!out)
        throw vl::EFileError("Cannot write to standard output");
}

} // namespace

int RunCheck(const CheckOptions &options, std::ostream &out, std::ostream &err)
{
    try {
        vl::ThemeProblems problems;
        try {
            problems = vl::CheckTheme(options.themePath, options.pictureFolder,
                                      PictureLoader::ProblemOf, options.maxMemory);
        } catch (const vl::EFileError &error) {
            err << error.what() << '\n';
            return kCheckUnreadable;
        }
        Write(out, options.json ? vl::JsonReport(options.shownPath, problems)
                                : vl::TextReport(options.shownPath, problems));
        return vl::CountProblems(problems).errors > 0 ? kCheckFoundErrors : kCheckClean;
    } catch (const std::bad_alloc &) {
        err << "Out of memory" << '\n';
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
    if (!request.themeDir.isEmpty())
        options.pictureFolder =
            vl::CleanPath(vl::AbsolutePath(vl::FileNameBytes(request.themeDir)));
    options.json = request.json;
    options.maxMemory = request.maxMemory;
    return options;
}
