#pragma once

#include "app/ThumbnailDecoder.h"

#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PictureHints;
class QThreadPool;
class THETreeView;

namespace vl {
class OutlineNode;
}

// Thumbnails of the pictures the image entries of a tree name. They are decoded on a worker,
// never on the window's thread, only for the rows on screen and a page around them, and
// kept by picture path in a cache bounded in bytes. A picture shown again is checked on the
// worker against the stamp its thumbnail was made from, and made again when it changed; one
// gone since shows the warning of a missing picture. The pictures of the entries on screen that
// were missing are looked for again on the worker, at most once a second, and shown once made.
class PictureThumbnails : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCacheBytes = 16 * 1024 * 1024;
    // A shown thumbnail older than this is checked against its file again.
    static constexpr int kCheckAfterMs = 1000;

    PictureThumbnails(THETreeView &tree, PictureHints &hints);
    ~PictureThumbnails() override;

    // The decoration of an image entry whose picture was found: its thumbnail, the warning
    // icon when it cannot be shown, or a blank of the same size until it is decoded.
    // Nothing for other nodes. Starts no work: the view asks for rows far off the screen.
    QVariant Decoration(const vl::OutlineNode &node) const;
    // Why the found picture of an entry cannot be shown, or empty.
    QString Problem(const vl::OutlineNode &node) const;
    // Looks at the rows on screen soon.
    void Schedule();
    // The size thumbnails are made at.
    QSize Box() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Thumbnail
    {
        QPixmap pixmap; // null when it cannot be shown
        QString problem;
        FileStamp stamp;
        QElapsedTimer checked;
    };
    struct Result
    {
        QByteArray file;
        bool ran = false;       // false: dropped before it started, as no longer wanted
        bool checkOnly = false; // a stamp taken, no picture decoded
        bool lookedForMissing = false;
        bool appeared = false; // one of the missing pictures looked for is there now
        DecodedThumbnail decoded;
    };
    // Where the jobs leave their results: it outlives the window if a job does.
    struct Inbox
    {
        std::mutex mutex;
        std::vector<Result> results;
    };
    struct Pending
    {
        std::shared_ptr<std::atomic<bool>> wanted;
    };

    void LookAtRows();
    void Start(const QByteArray &file, const QString &shown, bool checkOnly);
    // Looks on the worker whether any of these pictures (names as the entries write them) is
    // there now; not while a look is out, nor within a second of the last.
    void LookForMissing(std::vector<std::string> names);
    void TakeResults();
    // A stamp taken of a shown picture; returns whether the rows are to be looked at again.
    bool TakeCheck(const Result &result, QSet<QByteArray> &changed, bool &everyRow);
    // Tells the view of the rows whose pictures changed (every row looked at: all of them).
    void Refresh(const QSet<QByteArray> &changed, bool everyRow);
    const Thumbnail *CachedFor(const vl::OutlineNode &node) const;

    THETreeView &tree_;
    PictureHints &hints_;
    QThreadPool *pool_;
    std::shared_ptr<Inbox> inbox_;
    QCache<QByteArray, Thumbnail> cache_;
    QHash<QByteArray, Pending> pending_;
    // The rows last looked at, with their pictures, to update only those.
    std::vector<std::pair<QPersistentModelIndex, QByteArray>> rows_;
    QTimer soon_;
    QTimer inboxTimer_;
    QTimer recheck_;
    QElapsedTimer missingLooked_;
    bool lookingForMissing_ = false;
    QPixmap blank_;
};
