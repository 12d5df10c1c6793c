/*
 * Runs one analysis from the theme file to the written outline and turns every outcome into an
 * exit status. The stream overload of RunBatch only wraps its stream in a sink; the other does the
 * work, in a fixed order: read, analyse, add image entries if asked, write.
 */
#include "app/cli/BatchMode.h"

#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/outline/OutlineFile.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/BytePaths.h"

#include <exception>

namespace {

void WriteOutline(const vl::OutlineTree &tree, const std::string &outputPath,
                  const vl::ByteSink &out)
{
    if (!outputPath.empty()) {
        vl::WriteOutlineFile(tree, outputPath);
        return;
    }
    // True asks for the next piece; a sink that fails throws instead, which ends the writing
    // through RunBatch's handlers.
    tree.WriteOutline([&out](const char *bytes, std::size_t size) {
        out(std::string_view(bytes, size));
        return true;
    });
}

// Writing the outline over the theme it came from would lose the theme.
void RefuseOutputOverTheme(const BatchOptions &options)
{
    if (!options.outputPath.empty() && vl::IsSameFile(options.outputPath, options.themePath))
        throw vl::EFileError("Cannot write file " + options.outputPath +
                             ": it is the theme file itself");
}

} // namespace

vl::ByteSink StreamSink(std::ostream &out)
{
    // Holds the stream by reference, so the stream must outlive the sink. Flushing each piece
    // brings a write error out at that piece rather than after the run has reported success.
    return [&out](std::string_view bytes) {
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
            throw vl::EFileError("Cannot write to standard output");
    };
}

int RunBatch(const BatchOptions &options, std::ostream &out, std::ostream &err)
{
    return RunBatch(options, StreamSink(out), err);
}

int RunBatch(const BatchOptions &options, const vl::ByteSink &out, std::ostream &err)
{
    // The budget in force, for an allocation that fails outside the commands.
    std::size_t budget = options.maxMemory > 0 ? options.maxMemory : 0;
    try {
        RefuseOutputOverTheme(options);
        vl::ThemeWorkspace workspace;
        if (options.maxMemory > 0)
            workspace.Memory.SetLimit(options.maxMemory);
        // Without --max-memory this replaces the 0 by the limit the workspace set for itself; the
        // copy outlives the workspace, which is gone when a handler runs.
        budget = workspace.Memory.Limit();
        vl::QuietHost host;
        vl::ThemeCommands commands(workspace, host);
        commands.ReadTheme(options.themePath);
        budget = workspace.Memory.Limit();
        commands.Analyse();
        if (options.properties)
            commands.AddImageEntries();
        WriteOutline(options.properties ? workspace.PropertyOutline : workspace.ObjectOutline,
                     options.outputPath, out);
        return 0;
    } catch (const vl::EBrokenPipe &) {
        return 1;
    } catch (const std::bad_alloc &) {
        // Must stand before std::exception, its base class, or the budget text would never be
        // printed. The budget is still 0 if the failure came before the workspace was made.
        err << vl::MemoryBudget::ExhaustedText(budget > 0 ? budget
                                                          : vl::MemoryBudget::DefaultLimit())
            << '\n';
    } catch (const std::exception &error) {
        err << error.what() << '\n';
    }
    return 1;
}
