// Arbitrary bytes as a theme file: read, Analyse, Add Properties, Export. Each command runs
// whatever the one before it did, as a user may press every button after an error.
#include "AnalysisErrors.h"
#include "CommandHost.h"
#include "ThemeCommands.h"
#include "ThemeWorkspace.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// An error that ends a command is a valid outcome; anything else escapes and is a finding.
bool Run(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const vl::EAnalysisError &) {
        return false;
    }
}

std::string FileBytes(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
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
    // Small limits keep each input quick; the limit's own path is exercised all the same.
    workspace.TreeView1.SetNodeLimit(20000);
    workspace.ObjectProps.SetNodeLimit(40000);
    workspace.ExportPath = scratch().filePath("export.txt").toStdString();
    workspace.ExportFolder = scratch().path().toStdString();
    workspace.CurrentThemeDir = scratch().path().toStdString();
    QuietHost host;
    vl::ThemeCommands commands(workspace, host);
    if (!Run([&] { commands.FileListBox1DblClick(themePath); }))
        return 0;
    Run([&] { commands.AnalyseClick(); });
    Run([&] { commands.AddPropertiesClick(); });
    // A successful export leaves exactly the outline in the file.
    if (Run([&] { commands.ExporttofileClick(); }) &&
        FileBytes(workspace.ExportPath) != workspace.TreeView1.OutlineBytes())
        std::abort();
    return 0;
}
