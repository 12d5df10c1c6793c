/*
 * Takes one theme through reading, analysis and, on request, the property step, then writes a
 * single outline to a file or to the given stream. The steps share one workspace and build on each
 * other, so their order matters. Any standard exception on the way becomes a message on err and
 * the result 1.
 */
#include "app/BatchMode.h"

#include "core/AnalysisErrors.h"
#include "core/QuietHost.h"
#include "core/ThemeCommands.h"
#include "core/ThemeWorkspace.h"

#include <exception>

namespace {

void WriteOutline(const vl::OutlineTree &tree, const std::string &outputPath, std::ostream &out)
{
    if (!outputPath.empty()) {
        tree.SaveOutline(outputPath);
        return;
    }
    const auto writeOut = [&out](const char *bytes, std::size_t size) {
        out.write(bytes, static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    };
    // The flush is tested too, because buffered bytes can still fail to go out after each write
    // succeeded.
    if (!tree.WriteOutline(writeOut) || !out.flush())
        throw vl::EFileError("Cannot write to standard output");
}

} // namespace

int RunBatch(const BatchOptions &options, std::ostream &out, std::ostream &err)
{
    try {
        vl::ThemeWorkspace workspace;
        if (options.maxMemory > 0)
            workspace.Memory.SetLimit(options.maxMemory);
        vl::QuietHost host;
        vl::ThemeCommands commands(workspace, host);
        commands.FileListBox1DblClick(options.themePath);
        commands.AnalyseClick();
        if (options.properties)
            commands.AddPropertiesClick();
        WriteOutline(options.properties ? workspace.ObjectProps : workspace.TreeView1,
                     options.outputPath, out);
        return 0;
    } catch (const std::bad_alloc &) {
        // bad_alloc is itself a std::exception, so its handler has to stand first.
        err << "Out of memory" << '\n';
    } catch (const std::exception &error) {
        err << error.what() << '\n';
    }
    return 1;
}
