/*
 * Runs the analysis on a theme and gathers what it reveals into ThemeFindings. A ThemeChecker
 * reads the theme with a line check listening, runs Analyse, checks the objects, runs Add
 * Properties, then checks name prefixes and pictures, and sorts the result. List errors from the
 * two commands become problems in the report; other failures reach the caller. The three entry
 * points differ in where the bytes, the picture folder and the workspace come from, and in whether
 * the findings are handed back as a list.
 */
#include "core/check/ThemeCheck.h"

#include "core/analysis/ParentScan.h"
#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/check/ObjectCheck.h"
#include "core/check/ThemeLineCheck.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/FileNameText.h"
#include "core/text/TextFunctions.h"

#include <algorithm>
#include <filesystem>

namespace vl {

namespace {

// The lengths of the node texts of an outline in pre-order: the comments are appended to
// them, so the texts as built stay their first bytes.
std::vector<std::size_t> NodeTextLengths(const OutlineTree &tree)
{
    std::vector<std::size_t> lengths;
    lengths.reserve(static_cast<size_t>(tree.NodeCount()));
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        lengths.push_back(node->Text().size());
    return lengths;
}

// Made absolute first because a bare name such as "a.txt" has an empty parent path; this way it
// gives the current folder. If that fails, the path is used as written.
std::string ThemeFolder(const std::string &path)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        folder = std::filesystem::path(path);
    return folder.parent_path().string();
}

// The position of the first line after the last one holding one of the ends that a scan
// needs, where the object that lacks its closing line begins.
int UnclosedObjectLine(const TextList &themeLines, bool commentsEndToo)
{
    int last = -1;
    for (int i = 0; i < themeLines.Count(); ++i) {
        const std::string_view line = themeLines.At(i);
        if (Contains(line, "!OBJECT") || (commentsEndToo && Contains(line, "!COMMENTS")))
            last = i;
    }
    // Example: with an identifier at 0, "!OBJECT" at 1, another line at 2 and an identifier at 3,
    // last is 1 and the result is 3.
    for (int i = last + 1; i < themeLines.Count(); ++i) {
        if (IsIdentifierLine(themeLines.At(i)))
            return i;
    }
    // No identifier follows, so the line after the last end is blamed, held within the list: with
    // "!OBJECT" at 4 as the last of 5 lines, the result is 4.
    return std::min(last + 1, themeLines.Count() - 1);
}

// Carries out one check; Run is meant to be called once, since it moves the bytes and the built
// lengths away. The workspace, the probe and the findings are borrowed and must outlive it. host_
// and ws_ are declared before commands_, which is constructed from them.
class ThemeChecker
{
public:
    ThemeChecker(ThemeWorkspace &workspace, const std::string &path,
                 std::optional<std::string> pictureFolder, const PictureProbe &probe,
                 std::size_t maxMemory, std::shared_ptr<const std::string> bytes,
                 ThemeFindings &findings)
        : path_(path), bytes_(std::move(bytes)), pictureFolder_(std::move(pictureFolder)),
          probe_(probe), ws_(workspace), commands_(ws_, host_), findings_(findings),
          lines_(ws_, findings)
    {
        // A limit of 0 leaves the workspace's own setting alone.
        if (maxMemory > 0)
            ws_.Memory.SetLimit(maxMemory);
        // The name-prefix check looks identifiers up again after Add Properties.
        ws_.KeepLineIndex = true;
        // The outline as the tree builder made it, sorted but not yet annotated.
        commands_.WhenSorted([this] {
            builtLengths_ = NodeTextLengths(ws_.ObjectOutline);
            built_ = true;
        });
    }

    // The callback given to commands_ captures this, so a copy's callback would fill the members
    // of the original.
    ThemeChecker(const ThemeChecker &) = delete;
    ThemeChecker &operator=(const ThemeChecker &) = delete;
    // The budget goes with the workspace: the findings are no longer charged to it.
    ~ThemeChecker() { findings_.Charge(nullptr); }

    void Run()
    {
        WithinBudget(ws_.Memory, [this] { RunChecks(); });
    }

private:
    void RunChecks()
    {
        // The report's lists count against the analysis' budget.
        findings_.Charge(&ws_.Memory);
        // The line check adds findings during this call, so the charge must be set up before it.
        commands_.ReadTheme(path_, &lines_, std::move(bytes_));
        const bool analysed = Analyse();
        // built_ can be true although Analyse failed: the outline was sorted and the failure came
        // later, while comments were read. The object checks still have a tree to explain then. If
        // the failure came earlier, they are skipped.
        if (built_) {
            ObjectCheck objects(ws_, std::move(builtLengths_));
            objects.CheckPlacement(findings_);
            objects.CheckDuplicates(findings_);
            // Placement and duplicates are checked before this step and name prefixes after it, on
            // the same ObjectCheck. The prefix check runs even when this step is skipped or fails.
            if (analysed)
                AddProperties();
            objects.CheckNamePrefixes(findings_);
        }
        // Needs a finished Analyse, but not a successful Add Properties. The folder is handed over
        // because missing pictures are kept by name only and need it when they are written.
        if (analysed && pictureFolder_) {
            findings_.SetPictureFolder(*pictureFolder_);
            CheckPictures(ws_, *pictureFolder_, probe_, findings_);
        }
        findings_.SortByLine();
    }

    bool Analyse()
    {
        // Only list errors are turned into findings; a file or memory error passes through to the
        // caller. Whether the sorted callback has run tells the two causes apart: before it the
        // parent scan ran off the end, after it the comment reading did.
        try {
            commands_.Analyse();
            return true;
        } catch (const EListError &error) {
            if (built_)
                ReportUnclosedObject(true, "Analyse", error);
            else
                ReportIdentifierAtEnd(error);
        }
        return false;
    }

    void AddProperties()
    {
        // The failure is reported and goes no further, so the remaining checks still run.
        try {
            commands_.AddImageEntries();
        } catch (const EListError &error) {
            ReportUnclosedObject(false, "Add Properties", error);
        }
    }

    void ReportIdentifierAtEnd(const EListError &error)
    {
        const int last = ws_.ThemeLines.Count() - 1;
        findings_.Add(
            {ws_.EditorLineOf(last),
             Severity::Error,
             QStringLiteral("objid-at-end"),
             QStringLiteral("%1 is the last line the analysis keeps, so no \"PARENTID\" line "
                            "follows it (it is missing, or not read as one): the parent scan "
                            "reads past the end, and Analyse fails with \"%2\"")
                 .arg(Quoted(ws_.ThemeLines.At(last)), ReadableFileName(error.what())),
             {},
             {}});
    }

    void ReportUnclosedObject(bool comments, const char *command, const EListError &error)
    {
        // For comments, a "!COMMENTS" line counts as an end as well as "!OBJECT", so the search
        // for the unclosed object starts after the later of them.
        const int at = UnclosedObjectLine(ws_.ThemeLines, comments);
        const QString what = comments ? QStringLiteral("reading its comments")
                                      : QStringLiteral("collecting its pictures");
        findings_.Add(
            {ws_.EditorLineOf(at),
             Severity::Error,
             QStringLiteral("unclosed-object"),
             QStringLiteral("no \"!OBJECT\" line follows %1 up to the end of the file: %2 runs "
                            "past the end, and %3 fails with \"%4\"")
                 .arg(Quoted(ws_.ThemeLines.At(at)), what, QLatin1String(command),
                      ReadableFileName(error.what())),
             {},
             {}});
    }

    std::string path_;
    std::shared_ptr<const std::string> bytes_;
    std::optional<std::string> pictureFolder_;
    const PictureProbe &probe_;
    ThemeWorkspace &ws_;
    QuietHost host_;
    ThemeCommands commands_;
    bool built_ = false;
    std::vector<std::size_t> builtLengths_;
    ThemeFindings &findings_;
    ThemeLineCheck lines_;
};

} // namespace

void CheckTheme(const std::string &path, const std::string &pictureFolder,
                const PictureProbe &probe, std::size_t maxMemory, ThemeFindings &findings)
{
    ThemeWorkspace workspace;
    // The temporary checker is destroyed at the end of this statement, while workspace still
    // exists. Its destructor takes the charge off the workspace's account, so findings can outlive
    // the workspace.
    ThemeChecker(workspace, path, pictureFolder.empty() ? ThemeFolder(path) : pictureFolder, probe,
                 maxMemory, nullptr, findings)
        .Run();
}

ThemeProblems CheckTheme(const std::string &path, const std::string &pictureFolder,
                         const PictureProbe &probe, std::size_t maxMemory,
                         std::shared_ptr<const std::string> bytes)
{
    ThemeFindings findings;
    {
        // The inner block frees the analysis before TakeProblems expands the missing pictures into
        // full problems, so the two are not held in memory together.
        ThemeWorkspace workspace;
        ThemeChecker(workspace, path, pictureFolder.empty() ? ThemeFolder(path) : pictureFolder,
                     probe, maxMemory, std::move(bytes), findings)
            .Run();
    }
    return findings.TakeProblems();
}

ThemeProblems CheckThemeText(std::shared_ptr<const std::string> bytes,
                             const std::optional<std::string> &pictureFolder,
                             const PictureProbe &probe, std::size_t maxMemory,
                             ThemeWorkspace &workspace)
{
    ThemeFindings findings;
    // The path is empty because the bytes are given. Unlike in CheckTheme, an empty folder is
    // passed on as it is, and only an absent one turns the picture check off.
    ThemeChecker(workspace, std::string(), pictureFolder, probe, maxMemory, std::move(bytes),
                 findings)
        .Run();
    return findings.TakeProblems();
}

} // namespace vl
