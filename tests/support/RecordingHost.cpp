/*
 * Stores what a command tells its host, so that a test can compare it afterwards.
 */
#include "support/RecordingHost.h"

void RecordingHost::ShowStatus(vl::StatusPanel panel, const std::string &text)
{
    // The panel's value is the array index; status keeps the last text and the history every text
    // in order.
    const int index = static_cast<int>(panel);
    status[index] = text;
    statusHistory[index].push_back(text);
}

void RecordingHost::SetCursor(vl::CursorShape shape)
{
    cursor = shape;
    cursorHistory.push_back(shape);
}

void RecordingHost::SetCommandEnabled(vl::ThemeCommand button, bool enabled)
{
    buttons[button] = enabled;
}

void RecordingHost::ShellLaunch(const std::string &file, const std::string &parameters,
                                const std::string &folder, int showMode)
{
    launches.push_back({file, parameters, folder, showMode});
}

bool RecordingHost::IsEnabled(vl::ThemeCommand button) const
{
    // Looks the command up without adding it; one that was never set counts as disabled.
    auto it = buttons.find(button);
    return it != buttons.end() && it->second;
}
