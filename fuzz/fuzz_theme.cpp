// Arbitrary bytes as a theme file: read, Analyse, Add Properties, Export. Each command runs
// whatever the one before it did, as a user may press every button after an error. The
// outline is kept small, so that the analysis can also be checked against the plain
// reference analysis on every input.
#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/text/AnalysisErrors.h"
#include "support/LiteralAnalysis.h"
#include "support/OutlineText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// About the most objects an input of libFuzzer's longest (4 KB) can name, so it is mostly
// names that multiply which reach it, and the limit's own path is searched as well. Small
// enough that such an input stays quick and the plain analysis, which walks the whole
// outline for each match, can follow every input.
constexpr int kNodeLimit = 500;

void LimitOutlines(vl::ThemeWorkspace &workspace)
{
    workspace.ObjectOutline.SetNodeLimit(kNodeLimit);
    workspace.PropertyOutline.SetNodeLimit(kNodeLimit);
}

// Every export is flushed to disk before it replaces the old file; in memory that costs
// nothing, on a disk more than the whole analysis. The user's runtime folder is in memory
// too where there is one.
QString ScratchFolder()
{
    for (const QString &folder :
         {QStringLiteral("/dev/shm"), qEnvironmentVariable("XDG_RUNTIME_DIR")}) {
        const QFileInfo memory(folder);
        if (!folder.isEmpty() && memory.isDir() && memory.isWritable())
            return memory.filePath();
    }
    return QDir::tempPath();
}

QString ScratchTemplate()
{
    static bool told = false;
    const QString folder = ScratchFolder();
    if (!std::exchange(told, true))
        std::fprintf(stderr, "fuzz_theme: scratch files in %s\n", qPrintable(folder));
    return folder + QStringLiteral("/fuzz_theme-XXXXXX");
}

const QTemporaryDir &scratch()
{
    static QTemporaryDir dir(ScratchTemplate());
    return dir;
}

// An error that ends a command is a valid outcome: "" or the error's text. Anything else
// escapes and is a finding.
std::string Outcome(const std::function<void()> &command)
{
    try {
        command();
        return std::string();
    } catch (const vl::EAnalysisError &error) {
        return error.what();
    }
}

bool SameState(const vl::ThemeWorkspace &a, const vl::ThemeWorkspace &b,
               const LiteralAnalysis &plain)
{
    return a.ParentLines.Texts() == plain.ParentLines().Lines() &&
           a.LevelNames.Lines() == b.LevelNames.Lines() &&
           OutlineLines(a.ObjectOutline) == OutlineLines(b.ObjectOutline) &&
           OutlineLines(a.PropertyOutline) == OutlineLines(b.PropertyOutline);
}

// The plain reference analysis, run beside the program's on the theme it read.
class Reference
{
public:
    explicit Reference(const vl::ThemeWorkspace &read) : analysis_(plain_, host_)
    {
        LimitOutlines(plain_);
        // What reading the same file into a fresh workspace leaves.
        for (const std::string_view line : read.ThemeLines.Views())
            plain_.ThemeLines.Add(line);
    }

    // Runs the reference's command and aborts unless it ends as the program's did, with
    // the same lists and outlines.
    void Expect(const std::string &outcome, const vl::ThemeWorkspace &workspace,
                void (LiteralAnalysis::*command)())
    {
        if (Outcome([&] { (analysis_.*command)(); }) != outcome ||
            !SameState(workspace, plain_, analysis_))
            std::abort();
    }

private:
    vl::ThemeWorkspace plain_;
    vl::QuietHost host_;
    LiteralAnalysis analysis_;
};

std::string FileBytes(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void WriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string themePath = scratch().filePath("fuzz.INI").toStdString();
    WriteFile(themePath, data, size);
    vl::ThemeWorkspace workspace;
    LimitOutlines(workspace);
    workspace.ExportPath = scratch().filePath("export.txt").toStdString();
    workspace.ExportFolder = scratch().path().toStdString();
    workspace.CurrentThemeDir = scratch().path().toStdString();
    vl::QuietHost host;
    vl::ThemeCommands commands(workspace, host);
    if (!Outcome([&] { commands.ReadTheme(themePath); }).empty())
        return 0;
    Reference reference(workspace);
    reference.Expect(Outcome([&] { commands.Analyse(); }), workspace,
                     &LiteralAnalysis::AnalyseClick);
    reference.Expect(Outcome([&] { commands.AddImageEntries(); }), workspace,
                     &LiteralAnalysis::AddPropertiesClick);
    // A successful export leaves exactly the outline in the file.
    if (Outcome([&] { commands.ExportOutline(); }).empty() &&
        FileBytes(workspace.ExportPath) != OutlineBytes(workspace.ObjectOutline))
        std::abort();
    return 0;
}
