#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/text/TextList.h"

#include <string>

// The analysis commands written as plainly as their rules read: pre-order positions looked
// up with NodeAt, whole-list scans from the first line, nested loops, pending events before
// every item. Slow on purpose: it is the reference the fast analysis must agree with, byte
// for byte, odd results included. It uses only the public list and tree operations.
class LiteralAnalysis
{
public:
    LiteralAnalysis(vl::ThemeWorkspace &workspace, vl::CommandHost &host);

    // Reads the theme as the program does; the parent lines of the theme before go with it.
    void FileListBox1DblClick(const std::string &path);
    void AnalyseClick();
    void ParentScan();
    void AddToTreeClick();
    void Button1Click();
    void AddTexttoIDClick();
    void AddPropertiesClick();
    void PopulateProperties();

    // The parent lines in their text form, as the parent scan writes them.
    const vl::TextList &ParentLines() const { return parentLines_; }

private:
    void AddTopLevelObjects();
    // One level pass; returns whether the passes must end.
    bool AddLevel(int level);
    void GatherLevel(int level);
    void HangChildrenOf(const std::string &line);
    void AnnotateNode(int position);
    // First ThemeList position holding key, or -1.
    int FindLine(const std::string &key);
    int CollectImages(int matchLine, int nodePosition);

    vl::ThemeWorkspace &ws_;
    vl::CommandHost &host_;
    vl::TextList parentLines_;
};
