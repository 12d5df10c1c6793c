#include "app/desktop/ThemeFileWatch.h"

#include "core/text/BytePaths.h"

#include <QFile>
#include <QFileSystemWatcher>

#include <sys/stat.h>

namespace {

std::int64_t Nanoseconds(const timespec &time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The name as the watcher takes it, when it comes back to the same bytes.
QString WatchedName(const std::string &path, bool &isText)
{
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    isText = QFile::encodeName(name).toStdString() == path;
    return name;
}

} // namespace

ThemeFileWatch::ThemeFileWatch(QObject *parent) : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &ThemeFileWatch::Check);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &ThemeFileWatch::Check);
    clock_.start();
}

ThemeFileWatch::Stamp ThemeFileWatch::Now() const
{
    struct stat status;
    if (path_.empty() || ::stat(path_.c_str(), &status) != 0)
        return {};
    return {true,
            std::uint64_t(status.st_dev),
            std::uint64_t(status.st_ino),
            std::int64_t(status.st_size),
            Nanoseconds(status.st_mtim),
            Nanoseconds(status.st_ctim)};
}

void ThemeFileWatch::Follow(const std::string &path)
{
    path_ = path.empty() ? std::string() : vl::AbsolutePath(path);
    quiet_.stop();
    TakeStamp();
    Watch();
}

void ThemeFileWatch::TakeStamp()
{
    read_ = Now();
    lastSeen_ = read_;
    emptySince_ = -1;
    vanishedTold_ = false;
}

void ThemeFileWatch::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled_) {
        // Each watcher holds one of the few inotify instances a user has.
        delete watcher_;
        watcher_ = nullptr;
        quiet_.stop();
        poll_.stop();
        polling_ = false;
        return;
    }
    Watch();
    Recheck();
}

void ThemeFileWatch::Recheck()
{
    if (enabled_ && !path_.empty())
        quiet_.start();
}

void ThemeFileWatch::Watch()
{
    poll_.stop();
    polling_ = false;
    if (watcher_ != nullptr) {
        const QStringList watched = watcher_->files() + watcher_->directories();
        if (!watched.isEmpty())
            watcher_->removePaths(watched);
    }
    if (!enabled_ || path_.empty())
        return;
    bool isText = false;
    const QString file = WatchedName(path_, isText);
    const QString folder = WatchedName(vl::FolderOfPath(path_), isText);
    bool watching = isText;
    if (watching) {
        // Made on first use, not with the window: most windows never read a theme.
        if (watcher_ == nullptr) {
            watcher_ = new QFileSystemWatcher(this);
            connect(watcher_, &QFileSystemWatcher::fileChanged, this, &ThemeFileWatch::Touched);
            connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
                    &ThemeFileWatch::Touched);
        }
        // The folder tells of a file renamed over the theme, or of the theme coming back.
        watching = watcher_->addPath(folder);
        if (watching && QFile::exists(file))
            watcher_->addPath(file);
    }
    if (!watching) {
        polling_ = true;
        poll_.start();
    }
}

void ThemeFileWatch::Touched()
{
    if (!enabled_)
        return;
    // A file renamed over the theme, or the theme written anew, is another file to the system:
    // the watch on the old one has ended.
    bool isText = false;
    const QString file = WatchedName(path_, isText);
    if (watcher_ != nullptr && !watcher_->files().contains(file) && QFile::exists(file))
        watcher_->addPath(file);
    quiet_.start();
}

void ThemeFileWatch::Check()
{
    if (!enabled_ || path_.empty())
        return;
    const Stamp now = Now();
    if (polling_) {
        // Still moving since the last look: looked at again at the next.
        const bool still = now == lastSeen_;
        lastSeen_ = now;
        if (!still)
            return;
    } else if (watcher_ != nullptr && watcher_->directories().isEmpty()) {
        // The folder went away, and with it the events.
        Watch();
    }
    if (!now.exists) {
        if (!vanishedTold_) {
            vanishedTold_ = true;
            emit Vanished();
        }
        return;
    }
    if (polling_ && vl::IsFolder(vl::FolderOfPath(path_)))
        Watch();
    if (now == read_) {
        emptySince_ = -1;
        return;
    }
    // Emptied: most likely an editor that truncates before it writes.
    if (now.size == 0 && read_.size != 0) {
        if (emptySince_ < 0)
            emptySince_ = clock_.elapsed();
        if (clock_.elapsed() - emptySince_ < kEmptyWaitMs) {
            quiet_.start();
            return;
        }
    }
    emptySince_ = -1;
    emit Changed();
}
