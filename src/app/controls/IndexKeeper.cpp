/*
 * Extends the tree's position index in short steps off a zero-interval timer. Start arms it after
 * model changes, and Step arms it again while the index is incomplete.
 */
#include "app/controls/IndexKeeper.h"

#include "app/controls/tree/THETreeView.h"

#include <QElapsedTimer>

#include <utility>

IndexKeeper::IndexKeeper(THETreeView &view, std::function<bool()> busy)
    : QObject(&view), view_(view), busy_(std::move(busy))
{
    step_.setSingleShot(true);
    step_.setInterval(0);
    connect(&step_, &QTimer::timeout, this, &IndexKeeper::Step);
    const QAbstractItemModel *model = view.model();
    connect(model, &QAbstractItemModel::modelReset, this, &IndexKeeper::Start);
    connect(model, &QAbstractItemModel::rowsInserted, this, &IndexKeeper::Start);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &IndexKeeper::Start);
    connect(model, &QAbstractItemModel::rowsMoved, this, &IndexKeeper::Start);
    connect(model, &QAbstractItemModel::layoutChanged, this, &IndexKeeper::Start);
}

void IndexKeeper::Start()
{
    // A command changes the tree many times over; its end starts the keeper again.
    if (!busy_())
        step_.start();
}

void IndexKeeper::Step()
{
    // A command may have begun since the timer was armed; its end has to call Start again.
    if (busy_())
        return;
    QElapsedTimer clock;
    clock.start();
    // A false result means that the time ran out first, so another step is queued.
    if (!view_.Tree().CompleteIndex([&] { return clock.elapsed() >= kStepMs; }))
        step_.start();
}
