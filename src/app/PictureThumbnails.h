#pragma once

#include "app/ThumbnailDecoder.h"

#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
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
// worker against the stamp its thumbnail was made from, and made again when it changed.
class PictureThumbnails : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCacheBytes = 16 * 1024 * 1024;
    // A shown thumbnail older than this is checked against its file again.
    static constexpr int kCheckAfterMs = 1000;

    PictureThumbnails(THETreeView &tree, const PictureHints &hints);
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
    void TakeResults();
    const Thumbnail *CachedFor(const vl::OutlineNode &node) const;

    THETreeView &tree_;
    const PictureHints &hints_;
    QThreadPool *pool_;
    std::shared_ptr<Inbox> inbox_;
    QCache<QByteArray, Thumbnail> cache_;
    QHash<QByteArray, Pending> pending_;
    // The rows last looked at, with their pictures, to update only those.
    std::vector<std::pair<QPersistentModelIndex, QByteArray>> rows_;
    QTimer soon_;
    QTimer inboxTimer_;
    QTimer recheck_;
    QPixmap blank_;
};
