// Arbitrary bytes as a theme file: read, Analyse, Add Properties, Export.
#include "AnalysisErrors.h"
#include "CommandHost.h"
#include "ThemeCommands.h"
#include "ThemeWorkspace.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class QuietHost : public vl::CommandHost
{
public:
    void ShowStatus(int, const std::string &) override {}
    void SetCursor(vl::CursorShape) override {}
    void ProcessEvents() override {}
    void SetButtonEnabled(vl::CommandButton, bool) override {}
    void ShowMessage(const std::string &) override {}
    void ShellLaunch(const std::string &, const std::string &, const std::string &, int) override {}
    void ExpandAll(const vl::OutlineTree &) override {}
};

const QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string themePath = scratch().filePath("fuzz.INI").toStdString();
    if (FILE *f = std::fopen(themePath.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    vl::ThemeWorkspace workspace;
    workspace.TreeView1.SetNodeLimit(20000);
    workspace.ObjectProps.SetNodeLimit(40000);
    workspace.ExportPath = scratch().filePath("export.txt").toStdString();
    workspace.ExportFolder = scratch().path().toStdString();
    QuietHost host;
    vl::ThemeCommands commands(workspace, host);
    try {
        commands.FileListBox1DblClick(themePath);
        commands.AnalyseClick();
        commands.AddPropertiesClick();
        commands.ExporttofileClick();
    } catch (const vl::EAnalysisError &) {
        // An error that ends a command is a valid outcome.
    }
    return 0;
}
