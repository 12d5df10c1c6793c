/*
 * Runs the theme commands on one shared workspace, passing the work to the reader, scanner, tree
 * builder and exporter, and reporting progress through the host. Analysis needs a theme read
 * first, since its first step scans ThemeLines. Each later step works on what earlier ones left in
 * the workspace: parent lines, then the outline built from them, then its sorted order.
 */
#include "core/analysis/ThemeCommands.h"

#include "core/analysis/AnalysisExport.h"
#include "core/analysis/CommentAnnotation.h"
#include "core/analysis/ImageFileLists.h"
#include "core/analysis/ObjectTreeBuilder.h"
#include "core/analysis/ParentScan.h"
#include "core/analysis/ThemeFileReader.h"

namespace vl {

ThemeCommands::ThemeCommands(ThemeWorkspace &workspace, CommandHost &host)
    : ws_(workspace), host_(host)
{
}

void ThemeCommands::ReadTheme(const std::string &path, ThemeReadObserver *observer,
                              std::shared_ptr<const std::string> bytes)
{
    // The lambda moves bytes out of the parameter it captured by reference, so it can hand them
    // over only once.
    WithinBudget(ws_.Memory, [&] { ReadThemeFile(ws_, host_, path, observer, std::move(bytes)); });
}

void ThemeCommands::Analyse()
{
    WithinBudget(ws_.Memory, [this] { AnalyseSteps(); });
}

void ThemeCommands::AnalyseSteps()
{
    host_.ShowStatus(StatusPanel::Phase, "Analysing...");
    host_.SetCommandEnabled(ThemeCommand::Analyse, false);
    host_.SetCursor(CursorShape::Busy);
    ScanParents();
    BuildObjectOutline();
    SortObjectOutline();
    AnnotateComments();
    // Copied after sorting, so PropertyOutline takes over the sorted order.
    ws_.PropertyOutline.CopyNodesFrom(ws_.ObjectOutline, [this] { host_.ProcessEvents(); });
    ws_.PropertiesThemeFile = ws_.ThemeFile;
    host_.SetCommandEnabled(ThemeCommand::ExportOutline, true);
    host_.SetCommandEnabled(ThemeCommand::AddImageEntries, true);
    host_.ExpandAll(ws_.ObjectOutline);
}

void ThemeCommands::ScanParents()
{
    // Without vl:: the name would find this member, which takes no arguments.
    WithinBudget(ws_.Memory, [this] { vl::ScanParents(ws_, host_); });
}

void ThemeCommands::BuildObjectOutline()
{
    WithinBudget(ws_.Memory, [this] { BuildObjectTree(ws_, host_); });
}

void ThemeCommands::SortObjectOutline()
{
    host_.ShowStatus(StatusPanel::Phase, "Sorting...");
    host_.SetCursor(CursorShape::Busy);
    WithinBudget(ws_.Memory, [this] { ws_.ObjectOutline.SortAlphabetically(); });
    host_.SetCursor(CursorShape::Default);
    host_.ShowStatus(StatusPanel::Phase, "Sorted!");
    // Within Analyse this runs before comments are annotated and PropertyOutline is filled.
    if (whenSorted_)
        whenSorted_();
}

void ThemeCommands::AnnotateComments()
{
    WithinBudget(ws_.Memory, [this] { vl::AnnotateComments(ws_, host_); });
}

void ThemeCommands::AddImageEntries()
{
    CollectImageEntries();
    // Reached only when collecting returns; an exception leaves the command enabled.
    host_.SetCommandEnabled(ThemeCommand::AddImageEntries, false);
    host_.ShowStatus(StatusPanel::Progress,
                     "Left click on a bitmap to view it. Then right click to edit.");
}

void ThemeCommands::CollectImageEntries()
{
    ws_.TakePicturesFromThemeFile();
    WithinBudget(ws_.Memory, [this] { PopulateImageEntries(ws_, host_); });
}

void ThemeCommands::ExportOutline()
{
    WithinBudget(ws_.Memory, [this] { ExportAnalysis(ws_, host_); });
}

} // namespace vl
