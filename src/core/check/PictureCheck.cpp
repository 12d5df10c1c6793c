/*
 * Reports image lines whose picture is missing, found only by a looser match, not previewed, or
 * there but not loadable. CheckPictures walks the kept theme lines, picks those that an image
 * entry shows, and hands them with their editor line to one PictureChecker. The checker resolves
 * the file name in the theme folder and goes on only while the outcome leaves something to test.
 * Missing files go to the findings as a line and a name; MissingPictureProblem makes the full
 * problem from these later, when ThemeFindings asks for it.
 */
#include "core/check/PictureCheck.h"

#include "core/analysis/ImageEntry.h"
#include "core/text/FileNameText.h"
#include "core/text/TextFunctions.h"

#include <QFile>

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>

namespace vl {

namespace {

QString PathText(const std::string &path)
{
    return ReadableFileName(path);
}

// Only childless nodes count, so a node with children is passed over even when its text holds
// "IMAGEFILE". The set holds views into the node texts: the outline must stay unchanged while it
// is in use.
std::unordered_set<std::string_view> ImageEntryTexts(const OutlineTree &propertyOutline)
{
    std::unordered_set<std::string_view> texts;
    for (OutlineNode *node = propertyOutline.FirstNode(); node;
         node = propertyOutline.NextNode(node)) {
        if (node->ChildCount() == 0 && Contains(node->Text(), "IMAGEFILE"))
            texts.insert(node->Text());
    }
    return texts;
}

// One checker serves a whole run, so that the resolver and the probe results are shared between
// lines. It keeps references to the folder, the probe and the findings, which must outlive it.
class PictureChecker
{
public:
    PictureChecker(const std::string &themeDir, const PictureProbe &probe, ThemeFindings &findings)
        : themeDir_(themeDir), probe_(probe), findings_(findings)
    {
    }

    void Check(const std::string &entry, int line)
    {
        const std::string fileName = ImageFileName(entry);
        // A name of blanks alone is treated like an empty one. There is no path to give, so the
        // problem goes in as a full one and not through AddMissingPicture.
        if (TrimmedView(fileName).empty()) {
            Add(line, Severity::Error, QStringLiteral("missing-picture"),
                QStringLiteral("the image line names no file"), {});
            return;
        }
        const PictureLocation file = resolver_.Locate(themeDir_, fileName);
        if (file.found == PictureFound::Not) {
            findings_.AddMissingPicture(line, fileName);
            return;
        }
        const QString name = Quoted(fileName);
        const QString path = PathText(file.path);
        // No return here: a picture found this way is still tested below, so one line can yield
        // this note and a "bad-picture" error.
        if (file.found == PictureFound::ByResolution) {
            Add(line, Severity::Note, QStringLiteral("picture-case"),
                QStringLiteral("the picture %1 is found only by ignoring letter case or reading "
                               "its name as Windows-1252: %2")
                    .arg(name, path),
                path);
        }
        // A file that is there but not previewed is never probed. It earns a note only when it is
        // a picture file; otherwise the line passes silently.
        if (!PreviewedFileName(entry)) {
            if (IsPictureFile(path)) {
                Add(line, Severity::Note, QStringLiteral("unpreviewed-picture"),
                    QStringLiteral("the picture %1 is never previewed: only names that contain "
                                   "\"bmp\" in small letters are")
                        .arg(name),
                    path);
            }
            return;
        }
        const QString error = ProbeOnce(fileName, file.path);
        if (!error.isEmpty()) {
            Add(line, Severity::Error, QStringLiteral("bad-picture"),
                QStringLiteral("the picture %1 is there but the preview cannot show it: %2")
                    .arg(name, error),
                path);
        }
    }

private:
    // Many entries may name one picture: it is loaded once.
    QString ProbeOnce(const std::string &fileName, const std::string &path)
    {
        // Keyed by the resolved path, so two spellings that lead to one file share a result.
        // Successes are kept too, as an empty text. Without a probe the result is empty, and
        // "bad-picture" is never reported.
        const auto known = probed_.find(path);
        if (known != probed_.end())
            return known->second;
        const QString error = probe_ ? probe_(ImagePath(themeDir_, fileName), path) : QString();
        probed_.emplace(path, error);
        return error;
    }

    // The code is a literal: every problem shares its text.
    void Add(int line, Severity severity, const QString &code, const QString &message,
             const QString &path)
    {
        findings_.Add({line,
                       severity,
                       code,
                       message,
                       {},
                       path.isEmpty() ? QStringList() : QStringList{path}});
    }

    const std::string &themeDir_;
    const PictureProbe &probe_;
    ThemeFindings &findings_;
    PicturePathResolver resolver_{PicturePathResolver::Lookup::Listings};
    std::map<std::string, QString> probed_;
};

} // namespace

ThemeProblem MissingPictureProblem(const std::string &themeDir, std::string_view fileName, int line)
{
    const QString path = PathText(WrittenPicturePath(themeDir, fileName));
    return {line,
            Severity::Error,
            QStringLiteral("missing-picture"),
            QStringLiteral("the picture %1 is not found, not even when letter case is "
                           "ignored: tried %2")
                .arg(Quoted(fileName), path),
            {},
            {path}};
}

void CheckPictures(const ThemeWorkspace &workspace, const std::string &themeDir,
                   const PictureProbe &probe, ThemeFindings &findings)
{
    const TextList &themeLines = workspace.ThemeLines;
    const std::vector<bool> &hung = workspace.HungImageLines;
    // An image line is checked when an entry shows its text. A line Add Properties hung
    // shows its own; the entries' texts are gathered only for a line it did not hang.
    std::optional<std::unordered_set<std::string_view>> entries;
    const auto shown = [&](int i, std::string_view line) {
        if (size_t(i) < hung.size() && hung[size_t(i)])
            return true;
        if (!entries)
            entries = ImageEntryTexts(workspace.PropertyOutline);
        return entries->count(line) > 0;
    };
    PictureChecker checker(themeDir, probe, findings);
    // Editor lines never go down along the kept lines: a line kept twice is checked once.
    int lastChecked = -1;
    for (int i = 0; i < themeLines.Count(); ++i) {
        const std::string_view line = themeLines.At(i);
        if (!Contains(line, "IMAGEFILE") || !shown(i, line))
            continue;
        const int editorLine = workspace.EditorLineOf(i);
        // Comparing with the previous line is enough because equal editor lines stand together: 4,
        // 7, 7, 9 checks 4, 7 and 9.
        if (editorLine != lastChecked)
            checker.Check(std::string(line), editorLine);
        lastChecked = editorLine;
    }
}

} // namespace vl
