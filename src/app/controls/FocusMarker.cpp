/*
 * Draws a highlight frame around whichever control of one window has the focus, as an overlay that
 * takes neither mouse nor focus. Each focus change goes through Follow, which moves the event
 * filters to the new control and its parents and then calls Place. Later moves, resizes, shows and
 * hides of any watched widget call Place again.
 */
#include "app/controls/FocusMarker.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

FocusMarker::FocusMarker(QWidget &window) : QWidget(&window), window_(window)
{
    setObjectName(QStringLiteral("FocusMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { Follow(now); });
}

void FocusMarker::Follow(QWidget *now)
{
    // The old chain is released before marked_ changes, because Watch finds the widgets to release
    // by walking up from the control.
    if (marked_)
        Watch(marked_, false);
    // Focus in another window, on the window itself or nowhere leaves nothing marked, and Place
    // then hides the frame.
    const bool ours = now != nullptr && now != &window_ && now->window() == &window_;
    marked_ = ours ? now : nullptr;
    if (marked_)
        Watch(marked_, true);
    Place();
}

// The control and every panel above it: a layout pass moves a panel, not what it holds.
void FocusMarker::Watch(QWidget *control, bool watch)
{
    for (QWidget *widget = control; widget != nullptr && widget != &window_;
         widget = widget->parentWidget()) {
        if (watch)
            widget->installEventFilter(this);
        else
            widget->removeEventFilter(this);
    }
}

void FocusMarker::Place()
{
    if (!marked_ || !marked_->isVisible()) {
        hide();
        return;
    }
    // Converts to window coordinates through all parents: a control at 5,5 in a panel at 10,20 is
    // framed at 15,25.
    setGeometry(QRect(marked_->mapTo(&window_, QPoint(0, 0)), marked_->size()));
    // Only the frame covers the control: what it shows inside repaints and scrolls as before.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(kWidth, kWidth, -kWidth, -kWidth)));
    raise();
    show();
    update();
}

bool FocusMarker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        Place();
        break;
    default:
        break;
    }
    // The events are only observed; passing them on lets the control handle them as usual.
    return QWidget::eventFilter(watched, event);
}

void FocusMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // A pen is centred on its path, so the rectangle is inset by half the pen width to keep the
    // whole stroke inside the mask; a width of 2 would need an inset of 1.
    painter.drawRect(
        QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}
