/*
 * Takes the window's place when a test runs a command: calls on the host end up in public fields,
 * and nothing is displayed or started. The current state and the history are kept side by side, so
 * a test can check both the outcome and the steps that led to it.
 */
#pragma once

#include "core/analysis/CommandHost.h"

#include <map>
#include <string>
#include <vector>

// A command host for tests: remembers what a command showed and asked for.
class RecordingHost : public vl::CommandHost
{
public:
    struct Launch
    {
        std::string file, parameters, folder;
        int showMode = 0;
    };

    void ShowStatus(vl::StatusPanel panel, const std::string &text) override;
    void SetCursor(vl::CursorShape shape) override;
    // Only counts; no events are run, so nothing can interrupt a command here.
    void ProcessEvents() override { ++processEventsCalls; }
    void SetCommandEnabled(vl::ThemeCommand button, bool enabled) override;
    void ShowMessage(const std::string &text) override { messages.push_back(text); }
    void ShellLaunch(const std::string &file, const std::string &parameters,
                     const std::string &folder, int showMode) override;
    void ExpandAll(const vl::OutlineTree &) override { ++expandAllCalls; }

    bool IsEnabled(vl::ThemeCommand button) const;

    // Indexed by the value of the StatusPanel, which must be 0 or 1.
    std::string status[2];
    std::vector<std::string> statusHistory[2];
    vl::CursorShape cursor = vl::CursorShape::Default;
    std::vector<vl::CursorShape> cursorHistory;
    // Holds only the commands that were set at least once.
    std::map<vl::ThemeCommand, bool> buttons;
    std::vector<std::string> messages;
    std::vector<Launch> launches;
    long long processEventsCalls = 0;
    int expandAllCalls = 0;
};
