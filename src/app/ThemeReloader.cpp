/*
 * Reads the followed theme file again and replays the commands recorded since it was opened. Ran
 * builds that record as the window reports its commands. A file change and F5 both lead to Reload,
 * which runs at once or sets a pending flag; TakePending picks the flag up when a command or an
 * in-place edit ends, or when the retry timer fires.
 */
#include "app/ThemeReloader.h"

#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"

#include <QSettings>
#include <QTime>

#include <algorithm>

namespace {

const QString kFollowKey = QStringLiteral("Window/FollowFileChanges");

} // namespace

ThemeReloader::ThemeReloader(ReloadHost &host, QString settingsPath, QObject *parent)
    : QObject(parent), host_(host), settingsPath_(std::move(settingsPath)), watch_(this)
{
    // Following is on when the settings hold no value yet.
    watch_.SetEnabled(
        QSettings(settingsPath_, QSettings::IniFormat).value(kFollowKey, true).toBool());
    connect(&watch_, &ThemeFileWatch::Changed, this, &ThemeReloader::FileChanged);
    connect(&watch_, &ThemeFileWatch::Vanished, this, &ThemeReloader::FileVanished);
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &ThemeReloader::TakePending);
}

QString ThemeReloader::ChangedNote()
{
    return QStringLiteral(
        "The theme file has changed: F5 reads it again (the edits made in the outline are then "
        "lost)");
}

void ThemeReloader::Ran(Step step, const std::string &path)
{
    // The replay's own Read is reported here too. It must not clear ran_, because Reload copies
    // the steps only after that Read.
    if (step == Step::Read) {
        // The stamp comes before the bytes: a save while they are read is a change.
        if (replaying_) {
            watch_.TakeStamp();
            return;
        }
        ran_.clear();
        editsPending_ = false;
        touched_ = true;
        restored_.reset();
        watch_.Follow(path);
        return;
    }
    // Analyse makes the property outline anew: what was added to it before is gone.
    if (step == Step::Analyse)
        ran_.clear();
    // A command that fails counts as run: the author is likely mending what made it fail.
    if (std::find(ran_.begin(), ran_.end(), step) == ran_.end())
        ran_.push_back(step);
}

void ThemeReloader::NodeEdited()
{
    editsPending_ = true;
}

void ThemeReloader::CommandEnded()
{
    if (!replaying_)
        TakePending();
}

void ThemeReloader::EditingEnded()
{
    // Once the edit's text is in the tree, or was dropped.
    QTimer::singleShot(0, this, [this] {
        if (!replaying_)
            TakePending();
    });
}

void ThemeReloader::TakePending()
{
    // Each flag is cleared before acting, since Reload may find the window busy and set it again.
    if (pendingByHand_) {
        pendingByHand_ = false;
        Reload(true);
    }
    if (pending_) {
        pending_ = false;
        watch_.Recheck();
    }
}

void ThemeReloader::SetFollowing(bool on)
{
    QSettings(settingsPath_, QSettings::IniFormat).setValue(kFollowKey, on);
    watch_.SetEnabled(on);
}

void ThemeReloader::ReloadByHand()
{
    Reload(true);
}

void ThemeReloader::FileChanged()
{
    Reload(false);
}

void ThemeReloader::FileVanished()
{
    host_.ShowNote(
        QStringLiteral("The theme file is gone: %1 (it is read again when it comes back)")
            .arg(vl::ReadableFileName(watch_.Path())));
}

void ThemeReloader::Reload(bool byHand)
{
    const std::string path = watch_.Path();
    if (path.empty())
        return;
    // While the window is busy the single-shot timer is started anew at each attempt. During a
    // replay no timer is needed, as Reload ends with TakePending.
    if (replaying_ || host_.Busy() || host_.EditingInPlace()) {
        (byHand ? pendingByHand_ : pending_) = true;
        if (!replaying_)
            retry_.start();
        return;
    }
    if (editsPending_) {
        if (!byHand) {
            host_.ShowNote(ChangedNote());
            return;
        }
        if (!host_.ConfirmDroppingEdits())
            return;
    }
    // F5 goes on even when the file is missing, so that the Read step reports the error.
    if (!byHand && !vl::IsRegularFile(path)) {
        FileVanished();
        return;
    }
    const OutlineViewStates view = touched_ || !restored_ ? host_.CaptureView() : *restored_;
    replaying_ = true;
    QString failure = host_.RunStep(Step::Read, path, !byHand);
    // A copy, because a replayed Analyse clears ran_ through Ran while the loop is running.
    const std::vector<Step> steps = ran_;
    for (const Step step : steps) {
        if (!failure.isEmpty())
            break;
        failure = host_.RunStep(step, path, !byHand);
    }
    host_.RestoreView(view);
    restored_ = view;
    touched_ = false;
    editsPending_ = false;
    // Must be false before TakePending below, or a waiting reload would only be queued again with
    // no timer to wake it.
    replaying_ = false;
    const QString note = QStringLiteral("Reloaded at %1")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    host_.ShowNote(failure.isEmpty() ? note : note + QStringLiteral(": ") + failure);
    emit Reloaded();
    // A save while the commands ran.
    TakePending();
}
