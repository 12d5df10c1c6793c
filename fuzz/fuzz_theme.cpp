// Arbitrary bytes as a theme file: read, Analyse, Add Properties, Export. Each command runs
// whatever the one before it did, as a user may press every button after an error. With a
// smaller outline, the analysis must also agree with the plain reference analysis.
#include "core/AnalysisErrors.h"
#include "core/QuietHost.h"
#include "core/ThemeCommands.h"
#include "core/ThemeWorkspace.h"
#include "support/LiteralAnalysis.h"
#include "support/OutlineText.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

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

// The outcome of a command: "" or the error's text.
std::string Outcome(const std::function<void()> &command)
{
    try {
        command();
        return std::string();
    } catch (const vl::EAnalysisError &error) {
        return error.what();
    }
}

bool SameState(const vl::ThemeWorkspace &a, const vl::ThemeWorkspace &b)
{
    return a.ObjectList.Lines() == b.ObjectList.Lines() &&
           a.CheckList.Lines() == b.CheckList.Lines() &&
           OutlineLines(a.TreeView1) == OutlineLines(b.TreeView1) &&
           OutlineLines(a.ObjectProps) == OutlineLines(b.ObjectProps);
}

// Small enough that the plain analysis stays quick where an outline multiplies itself.
constexpr int kReferenceNodeLimit = 400;

void CompareWithReference(const std::string &themePath)
{
    vl::ThemeWorkspace fast;
    vl::ThemeWorkspace plain;
    for (vl::ThemeWorkspace *ws : {&fast, &plain}) {
        ws->TreeView1.SetNodeLimit(kReferenceNodeLimit);
        ws->ObjectProps.SetNodeLimit(kReferenceNodeLimit * 4);
    }
    vl::QuietHost host;
    vl::ThemeCommands fastCommands(fast, host);
    vl::ThemeCommands plainReader(plain, host);
    LiteralAnalysis reference(plain, host);
    if (!Outcome([&] { fastCommands.FileListBox1DblClick(themePath); }).empty() ||
        !Outcome([&] { plainReader.FileListBox1DblClick(themePath); }).empty())
        return;
    if (Outcome([&] { fastCommands.AnalyseClick(); }) !=
            Outcome([&] { reference.AnalyseClick(); }) ||
        !SameState(fast, plain))
        std::abort();
    if (Outcome([&] { fastCommands.AddPropertiesClick(); }) !=
            Outcome([&] { reference.AddPropertiesClick(); }) ||
        !SameState(fast, plain))
        std::abort();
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
    vl::QuietHost host;
    vl::ThemeCommands commands(workspace, host);
    if (!Run([&] { commands.FileListBox1DblClick(themePath); }))
        return 0;
    Run([&] { commands.AnalyseClick(); });
    Run([&] { commands.AddPropertiesClick(); });
    // A successful export leaves exactly the outline in the file.
    if (Run([&] { commands.ExporttofileClick(); }) &&
        FileBytes(workspace.ExportPath) != workspace.TreeView1.OutlineBytes())
        std::abort();
    CompareWithReference(themePath);
    return 0;
}
