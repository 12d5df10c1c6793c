/*
 * Keeps thumbnails ready for the rows in view by passing work between the window's thread and a
 * pool of one thread. Schedule starts a short timer, LookAtRows then decides which pictures need
 * decoding, a stamp check or a new search, and Start and LookForMissing queue jobs that leave a
 * Result in the shared Inbox. TakeResults polls that inbox on the window's thread, updates cache_
 * and lets Refresh notify the view. Jobs work on copies, the shared wanted flag and the inbox
 * under its mutex, not on widgets or this object.
 */
#include "app/PictureThumbnails.h"

#include "app/PictureHints.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"

#include "core/analysis/ImageEntry.h"
#include "core/text/FileNameText.h"
#include "core/text/PicturePath.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QThreadPool>

#include <algorithm>
#include <iterator>

namespace {

// A failure is remembered too, so that it is not tried again on every scroll.
constexpr int kFailureCost = 64;
// Results taken in one go, so that a burst of them never holds the window for long.
constexpr int kResultsPerBatch = 64;

} // namespace

PictureThumbnails::PictureThumbnails(THETreeView &tree, PictureHints &hints)
    : tree_(tree), hints_(hints), pool_(new QThreadPool), inbox_(std::make_shared<Inbox>()),
      cache_(kCacheBytes)
{
    // One worker: the window keeps the other core.
    pool_->setMaxThreadCount(1);
    // Single shot, so that a burst of scroll, paint and model signals within 30 ms ends in one
    // LookAtRows.
    soon_.setSingleShot(true);
    soon_.setInterval(30);
    connect(&soon_, &QTimer::timeout, this, &PictureThumbnails::LookAtRows);
    // Not started here: it runs from the queuing of a job until TakeResults finds nothing left to
    // wait for.
    inboxTimer_.setInterval(30);
    connect(&inboxTimer_, &QTimer::timeout, this, &PictureThumbnails::TakeResults);
    // While the window is active, pictures on screen are checked for changes now and then.
    recheck_.setInterval(2000);
    // This only asks for a look; LookAtRows decides by the age of each thumbnail whether its file
    // is checked.
    connect(&recheck_, &QTimer::timeout, this, [this] {
        if (tree_.isVisible() && tree_.window()->isActiveWindow())
            Schedule();
    });
    recheck_.start();

    const auto schedule = [this] { Schedule(); };
    connect(tree_.verticalScrollBar(), &QScrollBar::valueChanged, this, schedule);
    connect(tree_.horizontalScrollBar(), &QScrollBar::valueChanged, this, schedule);
    connect(&tree_, &QTreeView::expanded, this, schedule);
    connect(&tree_, &QTreeView::collapsed, this, schedule);
    OutlineModel &model = tree_.Model();
    connect(&model, &QAbstractItemModel::modelReset, this, schedule);
    connect(&model, &QAbstractItemModel::rowsInserted, this, schedule);
    connect(&model, &QAbstractItemModel::layoutChanged, this, schedule);
    // The remembered rows belong to the contents about to go. Refresh has nothing to update until
    // LookAtRows fills the list again.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { rows_.clear(); });
    tree_.viewport()->installEventFilter(this);
    tree_.window()->installEventFilter(this);

    blank_ = QPixmap(Box());
    // A new QPixmap has undefined pixels, so without the fill the placeholder could show garbage.
    blank_.fill(Qt::transparent);
}

PictureThumbnails::~PictureThumbnails()
{
    // Jobs that have not begun are dropped, which leaves at most the running one to wait for. The
    // pool's own destructor waits without a limit, hence the delete only after a wait that
    // succeeded.
    pool_->clear();
    // A read on a hung network mount may never end: closing the window must not wait for
    // it. The pool is then left behind; its jobs only touch the shared inbox.
    if (pool_->waitForDone(1000))
        delete pool_;
}

QSize PictureThumbnails::Box() const
{
    QSize box = tree_.iconSize();
    // A view with no icon size of its own falls back to the style's small icon size, as a square.
    if (!box.isValid() || box.isEmpty()) {
        const int side = tree_.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree_);
        box = QSize(side, side);
    }
    return box;
}

bool PictureThumbnails::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A paint covers every way rows come on screen (expanding all at once emits nothing).
    if ((watched == tree_.viewport() &&
         (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Paint)) ||
        (watched == tree_.window() && type == QEvent::WindowActivate))
        Schedule();
    // The events are only watched, so they go on to the widget they were meant for.
    return QObject::eventFilter(watched, event);
}

void PictureThumbnails::Schedule()
{
    // A running timer is not restarted: under steady scrolling a look still comes after 30 ms
    // instead of being put off until the scrolling stops.
    if (!soon_.isActive())
        soon_.start();
}

// The cache owns the returned object and may delete it at the next insert or remove, so the
// pointer must not be kept. Asking also marks the thumbnail as recently used, which makes it one
// of the last to be evicted.
const PictureThumbnails::Thumbnail *PictureThumbnails::CachedFor(const vl::OutlineNode &node) const
{
    const std::string &file = hints_.FileOf(node);
    if (file.empty())
        return nullptr;
    return cache_.object(QByteArray::fromStdString(file));
}

QVariant PictureThumbnails::Decoration(const vl::OutlineNode &node) const
{
    if (hints_.FileOf(node).empty())
        return {};
    const Thumbnail *thumbnail = CachedFor(node);
    // Not decoded yet, or evicted since. A remembered failure is different: it is in the cache
    // with a null pixmap.
    if (thumbnail == nullptr)
        return blank_;
    if (thumbnail->pixmap.isNull())
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return thumbnail->pixmap;
}

// Also empty while the picture is still waiting to be decoded, so an empty text does not mean that
// it can be shown.
QString PictureThumbnails::Problem(const vl::OutlineNode &node) const
{
    const Thumbnail *thumbnail = CachedFor(node);
    return thumbnail ? thumbnail->problem : QString();
}

void PictureThumbnails::LookAtRows()
{
    // Cleared before the early returns, so that a hidden or empty tree leaves no old rows for
    // Refresh.
    rows_.clear();
    OutlineModel &model = tree_.Model();
    if (!tree_.isVisible() || model.rowCount() == 0)
        return;
    // The rows on screen, then a page before and after them, nearest first.
    std::vector<QModelIndex> shown;
    const int height = tree_.viewport()->height();
    // Goes on until a row starts at or below the bottom edge, so a row partly in view counts: with
    // rows 20 high and a height of 50, the tops 0, 20 and 40 are taken and 60 ends the walk.
    for (QModelIndex index = tree_.indexAt(QPoint(1, 1));
         index.isValid() && tree_.visualRect(index).top() < height; index = tree_.indexBelow(index))
        shown.push_back(index);
    if (shown.empty())
        return;
    // The rows on screen stay in front, so at < shown.size() below means on screen. With rows 10
    // to 12 shown the order is 10, 11, 12, 13, 9, 14, 8, 15, 7, and jobs are queued in that order.
    std::vector<QModelIndex> rows = shown;
    QModelIndex above = tree_.indexAbove(shown.front());
    QModelIndex below = tree_.indexBelow(shown.back());
    for (size_t step = 0; step < shown.size(); ++step) {
        if (below.isValid()) {
            rows.push_back(below);
            below = tree_.indexBelow(below);
        }
        if (above.isValid()) {
            rows.push_back(above);
            above = tree_.indexAbove(above);
        }
    }

    QSet<QByteArray> wanted;
    std::vector<std::string> missing;
    for (size_t at = 0; at < rows.size(); ++at) {
        const vl::OutlineNode *node = model.NodeOf(rows[at]);
        if (node == nullptr)
            continue;
        if (at < shown.size() && hints_.IsMissing(*node)) {
            // Kept without a picture path, so that Refresh can still reach the row when every row
            // is to be told.
            rows_.emplace_back(rows[at], QByteArray());
            missing.push_back(vl::ImageFileName(std::string(node->Text())));
            continue;
        }
        const std::string &path = hints_.FileOf(*node);
        if (path.empty())
            continue;
        const QByteArray file = QByteArray::fromStdString(path);
        rows_.emplace_back(rows[at], file);
        // Several rows may name one picture: each is remembered for Refresh, but the picture is
        // dealt with once.
        if (wanted.contains(file))
            continue;
        wanted.insert(file);
        const auto pending = pending_.constFind(file);
        if (pending != pending_.constEnd()) {
            // A job for this file is already out. Setting its flag again revives it if it has not
            // begun, and no second job is queued.
            pending->wanted->store(true);
            continue;
        }
        // Without a thumbnail the picture is decoded, on screen or not. With one, only rows on
        // screen are checked, and then just the file's stamp is read.
        const Thumbnail *thumbnail = cache_.object(file);
        const bool onScreen = at < shown.size();
        if (thumbnail == nullptr)
            Start(file, vl::ReadableFileName(path), false);
        else if (onScreen && thumbnail->checked.hasExpired(kCheckAfterMs))
            Start(file, QString(), true);
    }
    // Jobs for rows scrolled far away are dropped before they start.
    for (auto pending = pending_.cbegin(); pending != pending_.cend(); ++pending) {
        // The flag is shared with the job, which reads it when its turn comes. A dropped job still
        // posts a result, and that is what takes it off pending_.
        if (!wanted.contains(pending.key()))
            pending->wanted->store(false);
    }
    LookForMissing(std::move(missing));
}

void PictureThumbnails::LookForMissing(std::vector<std::string> names)
{
    // One look at a time. The clock is invalid until the first look, so that one is not held back
    // by the interval.
    if (names.empty() || lookingForMissing_ ||
        (missingLooked_.isValid() && !missingLooked_.hasExpired(kCheckAfterMs)))
        return;
    lookingForMissing_ = true;
    missingLooked_.start();
    std::shared_ptr<Inbox> inbox = inbox_;
    // The folder and names travel inside the job and this is not captured, because the job may
    // outlive the object.
    pool_->start([inbox, folder = hints_.PictureFolder(), names = std::move(names)] {
        Result result;
        result.ran = result.lookedForMissing = true;
        // A resolver of its own: it lists the folders as they are now.
        vl::PicturePathResolver resolver;
        for (const std::string &name : names) {
            if (resolver.Locate(folder, name).found != vl::PictureFound::Not) {
                // One find is enough: the answer makes TakeResults discard all hints, so the other
                // names are looked up again anyway.
                result.appeared = true;
                break;
            }
        }
        const std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->results.push_back(std::move(result));
    });
    if (!inboxTimer_.isActive())
        inboxTimer_.start();
}

// The caller must have made sure that no job for the file is pending, since the insert would
// replace that job's flag.
void PictureThumbnails::Start(const QByteArray &file, const QString &shown, bool checkOnly)
{
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    pending_.insert(file, Pending{wanted});
    // Asked for here because it reads widgets, which belong to the window's thread.
    const QSize box = Box();
    std::shared_ptr<Inbox> inbox = inbox_;
    pool_->start([inbox, wanted, file, shown, box, checkOnly] {
        Result result;
        result.file = file;
        result.checkOnly = checkOnly;
        // Read once, at the start: a job that has begun runs to its end even if its row scrolls
        // away.
        if (wanted->load()) {
            result.ran = true;
            const std::string path = file.toStdString();
            if (checkOnly)
                result.decoded.stamp = StampOf(path);
            else
                result.decoded = DecodeThumbnail(shown, path, box);
        }
        // Held only for the append; the slow file work is done before, so TakeResults does not
        // wait for the disk.
        const std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->results.push_back(std::move(result));
    });
    if (!inboxTimer_.isActive())
        inboxTimer_.start();
}

void PictureThumbnails::TakeResults()
{
    std::vector<Result> results;
    {
        const std::lock_guard<std::mutex> lock(inbox_->mutex);
        // What is over the limit stays for the next tick: 150 waiting results are taken as 64, 64
        // and 22.
        const size_t count = std::min<size_t>(inbox_->results.size(), kResultsPerBatch);
        std::move(inbox_->results.begin(), inbox_->results.begin() + count,
                  std::back_inserter(results));
        inbox_->results.erase(inbox_->results.begin(), inbox_->results.begin() + count);
    }
    QSet<QByteArray> changed;
    bool everyRow = false;
    bool again = false;
    for (Result &result : results) {
        if (result.lookedForMissing) {
            lookingForMissing_ = false;
            if (result.appeared) {
                hints_.Recheck();
                // Recheck dropped the hints of all entries, so every remembered row is told, and
                // another look queues the pictures that are now found.
                everyRow = again = true;
            }
            continue;
        }
        const auto pending = pending_.find(result.file);
        // Read before the erase, which invalidates the iterator. The entry goes whatever the
        // outcome, or the file could never be queued again.
        const bool stillWanted = pending != pending_.end() && pending->wanted->load();
        if (pending != pending_.end())
            pending_.erase(pending);
        if (!result.ran) {
            // Wanted again after it was dropped: look once more.
            again = again || stillWanted;
            continue;
        }
        if (result.checkOnly) {
            // TakeCheck stands first on purpose: behind an again that is already true, || would
            // skip it and the check would be lost.
            again = TakeCheck(result, changed, everyRow) || again;
            continue;
        }
        auto thumbnail = std::make_unique<Thumbnail>();
        thumbnail->stamp = result.decoded.stamp;
        thumbnail->problem = result.decoded.problem;
        // A QPixmap belongs to the window's thread, so the worker delivers a QImage and the
        // conversion happens here.
        if (!result.decoded.image.isNull())
            thumbnail->pixmap = QPixmap::fromImage(result.decoded.image);
        thumbnail->checked.start();
        const qsizetype cost =
            thumbnail->pixmap.isNull() ? kFailureCost : result.decoded.image.sizeInBytes();
        // The cache takes ownership and may evict older thumbnails to stay within its bytes, so
        // the object is not touched after this.
        cache_.insert(result.file, thumbnail.release(), cost);
        changed.insert(result.file);
    }
    Refresh(changed, everyRow);
    if (again)
        Schedule();
    if (pending_.isEmpty() && !lookingForMissing_) {
        const std::lock_guard<std::mutex> lock(inbox_->mutex);
        if (inbox_->results.empty())
            inboxTimer_.stop();
    }
}

// Compares the fresh stamp with the one the thumbnail was made from. If the thumbnail was evicted
// meanwhile there is nothing to compare, and a later look decodes the picture anew.
bool PictureThumbnails::TakeCheck(const Result &result, QSet<QByteArray> &changed, bool &everyRow)
{
    Thumbnail *thumbnail = cache_.object(result.file);
    if (thumbnail == nullptr)
        return false;
    if (thumbnail->stamp == result.decoded.stamp) {
        // Unchanged: the age starts again at zero, which puts off the next check by at least
        // kCheckAfterMs.
        thumbnail->checked.start();
        return false;
    }
    // Saved again since it was made: made again. Gone: missing, as if never there.
    if (!result.decoded.stamp.exists) {
        hints_.Recheck();
        everyRow = true;
    }
    // This deletes the thumbnail, so the pointer is dead from here on. The row shows the blank,
    // and the look asked for by returning true finds no thumbnail and queues a decode if the file
    // is still found.
    cache_.remove(result.file);
    changed.insert(result.file);
    return true;
}

void PictureThumbnails::Refresh(const QSet<QByteArray> &changed, bool everyRow)
{
    if (changed.isEmpty() && !everyRow)
        return;
    // One notice for each run of siblings: the view measures its rows again on every one.
    struct Span
    {
        QModelIndex parent;
        int first, last;
    };
    std::vector<Span> spans;
    for (const auto &[row, file] : rows_) {
        // A persistent index turns invalid when its row is removed, and such rows are skipped.
        if (!row.isValid() || !(everyRow || changed.contains(file)))
            continue;
        const QModelIndex parent = row.parent();
        // Rows of one parent are merged into the range from lowest to highest: 3, 9 and 5 give one
        // span 3 to 9, and the unchanged rows between are announced along with them.
        auto span = std::find_if(spans.begin(), spans.end(),
                                 [&parent](const Span &s) { return s.parent == parent; });
        if (span == spans.end())
            spans.push_back(Span{parent, row.row(), row.row()});
        else
            *span = Span{parent, std::min(span->first, row.row()), std::max(span->last, row.row())};
    }
    OutlineModel &model = tree_.Model();
    // Naming the two roles tells the view that the texts have not changed.
    for (const Span &span : spans)
        emit model.dataChanged(model.index(span.first, 0, span.parent),
                               model.index(span.last, 0, span.parent),
                               {Qt::DecorationRole, Qt::ToolTipRole});
}
