#include "app/cli/BatchMode.h"

#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/outline/OutlineFile.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/BytePaths.h"

#include <exception>

namespace {

void WriteOutline(const vl::OutlineTree &tree, const std::string &outputPath, std::ostream &out)
{
    if (!outputPath.empty()) {
        vl::WriteOutlineFile(tree, outputPath);
        return;
    }
    const auto writeOut = [&out](const char *bytes, std::size_t size) {
        out.write(bytes, static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    };
    if (!tree.WriteOutline(writeOut) || !out.flush())
        throw vl::EFileError("Cannot write to standard output");
}

// Writing the outline over the theme it came from would lose the theme.
void RefuseOutputOverTheme(const BatchOptions &options)
{
    if (!options.outputPath.empty() && vl::IsSameFile(options.outputPath, options.themePath))
        throw vl::EFileError("Cannot write file " + options.outputPath +
                             ": it is the theme file itself");
}

} // namespace

int RunBatch(const BatchOptions &options, std::ostream &out, std::ostream &err)
{
    try {
        RefuseOutputOverTheme(options);
        vl::ThemeWorkspace workspace;
        if (options.maxMemory > 0)
            workspace.Memory.SetLimit(options.maxMemory);
        vl::QuietHost host;
        vl::ThemeCommands commands(workspace, host);
        commands.ReadTheme(options.themePath);
        commands.Analyse();
        if (options.properties)
            commands.AddImageEntries();
        WriteOutline(options.properties ? workspace.PropertyOutline : workspace.ObjectOutline,
                     options.outputPath, out);
        return 0;
    } catch (const std::bad_alloc &) {
        err << "Out of memory" << '\n';
    } catch (const std::exception &error) {
        err << error.what() << '\n';
    }
    return 1;
}
