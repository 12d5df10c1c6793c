#pragma once

#include "core/analysis/CommandHost.h"

namespace vl {

// A command host with nothing to show and no events to process: the commands run straight
// through, as in a batch run or a timing.
class QuietHost : public CommandHost
{
public:
    void ShowStatus(StatusPanel, const std::string &) override {}
    bool ShowsStatus() const override { return false; }
    void SetCursor(CursorShape) override {}
    void ProcessEvents() override {}
    void SetCommandEnabled(ThemeCommand, bool) override {}
    void ShowMessage(const std::string &) override {}
    void ShellLaunch(const std::string &, const std::string &, const std::string &, int) override {}
    void ExpandAll(const OutlineTree &) override {}
};

} // namespace vl
