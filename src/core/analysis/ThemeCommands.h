#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeFileReader.h"
#include "core/analysis/ThemeWorkspace.h"

#include <functional>
#include <memory>
#include <string>

namespace vl {

// What can be done to a theme: read it, analyse it, add its image entries, export its
// outline. Errors are thrown (EAnalysisError) and end the command where they arise; what
// was done stays. An allocation that fails ends the command with the memory budget's error.
class ThemeCommands
{
public:
    ThemeCommands(ThemeWorkspace &workspace, CommandHost &host);

    // Reads the theme file at path into ThemeLines and enables Analyse; observer, when
    // given, is told of every line read. With bytes, they are the file as read already.
    void ReadTheme(const std::string &path, ThemeReadObserver *observer = nullptr,
                   std::shared_ptr<const std::string> bytes = nullptr);
    // Parent scan, object outline, sort, comments, copy into the property outline.
    void Analyse();
    void ScanParents();
    void BuildObjectOutline();
    void SortObjectOutline();
    void AnnotateComments();
    // Image entries under each object of the property outline.
    void AddImageEntries();
    void CollectImageEntries();
    // Writes the object outline to the export file and opens it.
    void ExportOutline();

    // Called each time the object outline has been sorted, before its comments are added.
    void WhenSorted(std::function<void()> hook) { whenSorted_ = std::move(hook); }

private:
    void AnalyseSteps();

    ThemeWorkspace &ws_;
    CommandHost &host_;
    std::function<void()> whenSorted_;
};

} // namespace vl
