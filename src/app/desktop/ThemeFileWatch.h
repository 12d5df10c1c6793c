#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <string>

class QFileSystemWatcher;

// Tells when the theme file that was read has changed on disk and then kept still for a
// moment. Editors save in place, by truncating and writing, or by writing a new file and
// renaming it over the old one: the file and its folder are both watched, and what counts is
// the file's identity, size and times against those it had when it was read, not the events.
// Where the system gives no events (the folder is gone, the name is no text, the watches are
// used up) it looks once a second instead.
class ThemeFileWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 300;
    // How long an emptied file is given to be written again before it counts as a change.
    static constexpr int kEmptyWaitMs = 1000;
    static constexpr int kPollMs = 1000;

    explicit ThemeFileWatch(QObject *parent = nullptr);

    // Follows the file of that name (its bytes); an empty path follows nothing. The file as it
    // is now counts as read.
    void Follow(const std::string &path);
    const std::string &Path() const { return path_; }
    // Off: no watches, no timers; on again, a change made meanwhile is told.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void SetQuietPeriod(int ms) { quiet_.setInterval(ms); }
    // The file as it is at this moment is what has been read (just before a read).
    void TakeStamp();
    // Looks again once the quiet period has passed, as if the file had been touched.
    void Recheck();

signals:
    // The file differs from what was read, and has kept still for the quiet period.
    void Changed();
    // The file is gone, and still gone after the quiet period; told once until it is back.
    void Vanished();

private:
    struct Stamp
    {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // of the inode, nanoseconds
        bool operator==(const Stamp &) const = default;
    };
    Stamp Now() const;
    void Watch();
    void Touched();
    void Check();

    std::string path_;
    bool enabled_ = true;
    QFileSystemWatcher *watcher_ = nullptr;
    QTimer quiet_;
    QTimer poll_;
    bool polling_ = false;
    Stamp read_;     // as it was read
    Stamp lastSeen_; // at the last look, while polling
    QElapsedTimer clock_;
    qint64 emptySince_ = -1;
    bool vanishedTold_ = false;
};
