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

void ThemeCommands::FileListBox1DblClick(const std::string &path, ThemeReadObserver *observer)
{
    ReadThemeFile(ws_, host_, path, observer);
}

void ThemeCommands::AnalyseClick()
{
    host_.ShowStatus(StatusPanel::Phase, "Analysing...");
    host_.SetButtonEnabled(CommandButton::Analyse, false);
    host_.SetCursor(CursorShape::Busy);
    ParentScan();
    AddToTreeClick();
    Button1Click();
    AddTexttoIDClick();
    ws_.ObjectProps.CopyNodesFrom(ws_.TreeView1, [this] { host_.ProcessEvents(); });
    host_.SetButtonEnabled(CommandButton::Exporttofile, true);
    host_.SetButtonEnabled(CommandButton::AddProperties, true);
    host_.ExpandAll(ws_.TreeView1);
}

void ThemeCommands::ParentScan()
{
    ScanParents(ws_, host_);
}

void ThemeCommands::AddToTreeClick()
{
    BuildObjectTree(ws_, host_);
}

void ThemeCommands::Button1Click()
{
    host_.ShowStatus(StatusPanel::Phase, "Sorting...");
    host_.SetCursor(CursorShape::Busy);
    ws_.TreeView1.SortAlphabetically();
    host_.SetCursor(CursorShape::Default);
    host_.ShowStatus(StatusPanel::Phase, "Sorted!");
}

void ThemeCommands::AddTexttoIDClick()
{
    AnnotateComments(ws_, host_);
}

void ThemeCommands::AddPropertiesClick()
{
    PopulateProperties();
    host_.SetButtonEnabled(CommandButton::AddProperties, false);
    host_.ShowStatus(StatusPanel::Progress,
                     "Left click on a bitmap to view it. Then right click to edit.");
}

void ThemeCommands::PopulateProperties()
{
    ws_.TakePicturesFromThemeFile();
    PopulateImageEntries(ws_, host_);
    // The last command to look things up in the theme's lines.
    ws_.ReleaseThemeLines();
}

void ThemeCommands::ExporttofileClick()
{
    ExportAnalysis(ws_, host_);
}

} // namespace vl
