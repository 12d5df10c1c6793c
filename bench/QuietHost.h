#pragma once

#include "CommandHost.h"

// A command host that shows nothing and has no events to process, so that timings measure
// the analysis alone.
class QuietHost : public vl::CommandHost
{
public:
    void ShowStatus(int, const std::string &) override {}
    void SetCursor(vl::CursorShape) override {}
    void ProcessEvents() override {}
    void SetButtonEnabled(vl::CommandButton, bool) override {}
    void ShowMessage(const std::string &) override {}
    void ShellLaunch(const std::string &, const std::string &, const std::string &, int) override {}
    void ExpandAll(const vl::OutlineTree &) override {}
};
