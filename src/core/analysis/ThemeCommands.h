#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeFileReader.h"
#include "core/analysis/ThemeWorkspace.h"

#include <string>

namespace vl {

// The theme analysis commands, named after the window's handlers. Errors are thrown
// (EAnalysisError) and end the command where they arise; what was done stays.
class ThemeCommands
{
public:
    ThemeCommands(ThemeWorkspace &workspace, CommandHost &host);

    // Reads the theme file at path into ThemeList and enables Analyse; observer, when
    // given, is told of every line read.
    void FileListBox1DblClick(const std::string &path, ThemeReadObserver *observer = nullptr);
    // Parent scan, tree builder, sort, annotation, copy into ObjectProps.
    void AnalyseClick();
    void ParentScan();
    void AddToTreeClick();
    void Button1Click();
    void AddTexttoIDClick();
    // Image entries under each object of ObjectProps.
    void AddPropertiesClick();
    void PopulateProperties();
    // Writes TreeView1's outline to the export file and opens it.
    void ExporttofileClick();

private:
    ThemeWorkspace &ws_;
    CommandHost &host_;
};

} // namespace vl
