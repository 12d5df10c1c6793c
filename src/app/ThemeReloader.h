#pragma once

#include "app/controls/tree/OutlineViewState.h"
#include "app/desktop/AppSettings.h"
#include "app/desktop/ThemeFileWatch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

// What the window offers the reloader.
class ReloadHost
{
public:
    // The commands run on a theme that a reload runs again.
    enum class Step
    {
        Read,
        Analyse,
        AddProperties
    };

    virtual ~ReloadHost() = default;
    // A command runs, a box, dialog or menu is up, or the window is closing: not now.
    virtual bool Busy() const = 0;
    // A node's text is being edited in place in either tree.
    virtual bool EditingInPlace() const = 0;
    // Runs the step through its handler, exactly as a click would (path: the file read);
    // quiet, its error goes to no box. Returns why it failed (the error, with its cause when
    // the window can tell it), or the empty text.
    virtual QString RunStep(Step step, const std::string &path, bool quiet) = 0;
    virtual OutlineViewStates CaptureView() const = 0;
    virtual void RestoreView(const OutlineViewStates &states) = 0;
    // Status panel 1.
    virtual void ShowNote(const QString &text) = 0;
    // Whether the author agrees to lose the edits made in place.
    virtual bool ConfirmDroppingEdits() = 0;
};

// Reads the theme again when its file has changed, or on F5, and runs again the commands that
// had been run on it since it was read, then puts back the author's view of both trees. A
// change that comes while a command runs, a box is up or a node is being edited waits until
// then; edits made in place are never thrown away without asking.
class ThemeReloader : public QObject
{
    Q_OBJECT
public:
    using Step = ReloadHost::Step;
    static constexpr int kRetryMs = 500;

    ThemeReloader(ReloadHost &host, QString settingsPath = AppSettings::Path(),
                  QObject *parent = nullptr);

    // The window's handlers tell of each command as it starts; path: the file read.
    void Ran(Step step, const std::string &path = {});
    // A node's text was edited in place.
    void NodeEdited();
    // The author clicked, typed, scrolled, opened or closed a node in a tree.
    void TreeTouched() { touched_ = true; }
    void CommandEnded();
    void EditingEnded();
    // F5: reads the theme again now, whether its file changed or not.
    void ReloadByHand();
    bool Following() const { return watch_.Enabled(); }
    // "Follow file changes", kept in the settings file.
    void SetFollowing(bool on);
    bool EditsPending() const { return editsPending_; }
    ThemeFileWatch &Watch() { return watch_; }

    static QString ChangedNote();

signals:
    // After a reload, with the view put back (tests, the benchmark).
    void Reloaded();

private:
    void FileChanged();
    void FileVanished();
    void Reload(bool byHand);
    void TakePending();

    ReloadHost &host_;
    QString settingsPath_;
    ThemeFileWatch watch_;
    QTimer retry_;
    // The commands run since the last read, each once, in order.
    std::vector<Step> ran_;
    bool replaying_ = false;
    bool pending_ = false;       // a change waits for the window to be free
    bool pendingByHand_ = false; // F5 waits for the in-place editor to close
    bool editsPending_ = false;
    // Whether the author has moved in either tree since the view was last put back: if not,
    // that view is put back again, so that a half-written file read on the way cannot lose it.
    bool touched_ = true;
    std::optional<OutlineViewStates> restored_;
};
