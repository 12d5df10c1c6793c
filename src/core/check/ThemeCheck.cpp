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
#include <tuple>

namespace vl {

namespace {

// The node texts of an outline in pre-order.
std::vector<std::string> NodeTexts(const OutlineTree &tree)
{
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(tree.NodeCount()));
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        texts.emplace_back(node->Text());
    return texts;
}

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
    for (int i = last + 1; i < themeLines.Count(); ++i) {
        if (IsIdentifierLine(themeLines.At(i)))
            return i;
    }
    return std::min(last + 1, themeLines.Count() - 1);
}

// Orders problems by line, then severity, the order found kept among equals. Sorts small
// keys and moves each problem once: a report of a hundred thousand problems is not copied.
void SortByLine(ThemeProblems &problems)
{
    struct Key
    {
        int line;
        Severity severity;
        int index;
        bool operator<(const Key &other) const
        {
            return std::tie(line, severity, index) <
                   std::tie(other.line, other.severity, other.index);
        }
    };
    std::vector<Key> keys;
    keys.reserve(problems.size());
    for (size_t i = 0; i < problems.size(); ++i)
        keys.push_back({problems[i].line, problems[i].severity, static_cast<int>(i)});
    std::sort(keys.begin(), keys.end());
    // Put each problem in place along the cycles of the permutation.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].index < 0)
            continue;
        ThemeProblem held = std::move(problems[i]);
        size_t to = i;
        for (;;) {
            const size_t from = static_cast<size_t>(keys[to].index);
            keys[to].index = -1;
            if (from == i)
                break;
            problems[to] = std::move(problems[from]);
            to = from;
        }
        problems[to] = std::move(held);
    }
}

class ThemeChecker
{
public:
    ThemeChecker(ThemeWorkspace &workspace, const std::string &path,
                 std::optional<std::string> pictureFolder, const PictureProbe &probe,
                 std::size_t maxMemory, std::shared_ptr<const std::string> bytes)
        : path_(path), bytes_(std::move(bytes)), pictureFolder_(std::move(pictureFolder)),
          probe_(probe), ws_(workspace), commands_(ws_, host_), lines_(ws_)
    {
        if (maxMemory > 0)
            ws_.Memory.SetLimit(maxMemory);
        // The name-prefix check looks identifiers up again after Add Properties.
        ws_.KeepLineIndex = true;
        // The outline as the tree builder made it, sorted but not yet annotated.
        commands_.WhenSorted([this] {
            builtTexts_ = NodeTexts(ws_.ObjectOutline);
            built_ = true;
        });
    }

    ThemeProblems Run()
    {
        return WithinBudget(ws_.Memory, [this] { return RunChecks(); });
    }

private:
    ThemeProblems RunChecks()
    {
        commands_.ReadTheme(path_, &lines_, std::move(bytes_));
        problems_ = lines_.Problems();
        const bool analysed = Analyse();
        if (built_) {
            ObjectCheck objects(ws_, std::move(builtTexts_));
            objects.CheckPlacement(problems_);
            objects.CheckDuplicates(problems_);
            if (analysed)
                AddProperties();
            objects.CheckNamePrefixes(problems_);
        }
        if (analysed && pictureFolder_)
            CheckPictures(ws_, *pictureFolder_, probe_, problems_);
        SortByLine(problems_);
        return std::move(problems_);
    }

    bool Analyse()
    {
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
        try {
            commands_.AddImageEntries();
        } catch (const EListError &error) {
            ReportUnclosedObject(false, "Add Properties", error);
        }
    }

    void ReportIdentifierAtEnd(const EListError &error)
    {
        const int last = ws_.ThemeLines.Count() - 1;
        problems_.push_back(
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
        const int at = UnclosedObjectLine(ws_.ThemeLines, comments);
        const QString what = comments ? QStringLiteral("reading its comments")
                                      : QStringLiteral("collecting its pictures");
        problems_.push_back(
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
    std::vector<std::string> builtTexts_;
    ThemeLineCheck lines_;
    ThemeProblems problems_;
};

} // namespace

ThemeProblems CheckTheme(const std::string &path, const std::string &pictureFolder,
                         const PictureProbe &probe, std::size_t maxMemory,
                         std::shared_ptr<const std::string> bytes)
{
    ThemeWorkspace workspace;
    return ThemeChecker(workspace, path, pictureFolder.empty() ? ThemeFolder(path) : pictureFolder,
                        probe, maxMemory, std::move(bytes))
        .Run();
}

ThemeProblems CheckThemeText(std::shared_ptr<const std::string> bytes,
                             const std::optional<std::string> &pictureFolder,
                             const PictureProbe &probe, std::size_t maxMemory,
                             ThemeWorkspace &workspace)
{
    return ThemeChecker(workspace, std::string(), pictureFolder, probe, maxMemory, std::move(bytes))
        .Run();
}

} // namespace vl
