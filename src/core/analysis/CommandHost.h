#pragma once

#include <string>

namespace vl {

enum class CursorShape
{
    Busy,
    Arrow,
    Default
};

// The commands a host may offer or withhold, each one a step of what is done to a theme.
enum class ThemeCommand
{
    Analyse,
    BuildObjectOutline,
    SortObjectOutline,
    ExportOutline,
    AnnotateComments,
    AddImageEntries
};

// The two text panels of the status bar.
enum class StatusPanel
{
    Phase = 0,    // status panel 0 (200 pixels): what the command is doing, how it ended
    Progress = 1, // status panel 1 (the rest of the bar): per-item progress and hints
};

// What a command needs of the window it runs in: status panels, cursor, pending events,
// which commands are offered, a plain message box and the desktop's document opener. The window
// implements it; the batch mode and the tests have their own.
class CommandHost
{
public:
    virtual ~CommandHost() = default;
    // Texts are 8-bit.
    virtual void ShowStatus(StatusPanel panel, const std::string &text) = 0;
    // Whether status texts are shown at all: a host that shows none (a batch run) spares a
    // long command making one per item, which for a name of megabytes is a copy of it.
    virtual bool ShowsStatus() const { return true; }
    virtual void SetCursor(CursorShape shape) = 0;
    // Lets the window repaint and handle queued input in the middle of a long command.
    virtual void ProcessEvents() = 0;
    virtual void SetCommandEnabled(ThemeCommand command, bool enabled) = 0;
    // A plain message box with an OK button; returns when the user has closed it.
    virtual void ShowMessage(const std::string &text) = 0;
    // Hands a document to the desktop for its default action; the result is not used.
    virtual void ShellLaunch(const std::string &file, const std::string &parameters,
                             const std::string &folder, int showMode) = 0;
    // Shows every node of the tree expanded (the batch mode has nothing to show).
    virtual void ExpandAll(const class OutlineTree &tree) = 0;
};

} // namespace vl
