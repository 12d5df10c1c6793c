#include "layout/TLayoutPanel.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>

#include <exception>

namespace vl::layout {

namespace {

// Posted once for any number of children added before it is handled: the pass for an
// inserted child runs when the child is complete (named and placed), not inside its creation.
const QEvent::Type ChildInsertedEvent = static_cast<QEvent::Type>(QEvent::User + 0x1a7);

} // namespace

TLayoutPanel::TLayoutPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

TLayoutPanel::~TLayoutPanel()
{
    for (QObject *child : children()) {
        if (child->isWidgetType())
            child->removeEventFilter(this);
    }
    // Entries first, then the equations, each from the last to the first.
    while (!metrics_.empty())
        metrics_.pop_back();
    solver_.FreeEquations();
}

void TLayoutPanel::SetBottomAligned(QWidget *child)
{
    bottomAligned_ = child;
}

// --- Children and entries ------------------------------------------------------------------

bool TLayoutPanel::IsChildControl(const QObject *object) const
{
    if (!object->isWidgetType())
        return false;
    return !static_cast<const QWidget *>(object)->isWindow();
}

int TLayoutPanel::ChildCount() const
{
    int count = 0;
    for (const QObject *child : children()) {
        if (IsChildControl(child))
            ++count;
    }
    return count;
}

QWidget *TLayoutPanel::ChildAt(int index) const
{
    int position = 0;
    for (QObject *child : children()) {
        if (!IsChildControl(child))
            continue;
        if (position == index)
            return static_cast<QWidget *>(child);
        ++position;
    }
    return nullptr;
}

int TLayoutPanel::IndexOfChild(const QWidget *control) const
{
    int position = 0;
    for (const QObject *child : children()) {
        if (!IsChildControl(child))
            continue;
        if (child == control)
            return position;
        ++position;
    }
    return -1;
}

TChildMetrics *TLayoutPanel::MetricsAt(int index) const
{
    if (index < 0 || index >= MetricsCount())
        return nullptr;
    return metrics_[static_cast<std::size_t>(index)].get();
}

int TLayoutPanel::IndexOfMetrics(const QWidget *control) const
{
    return IndexOfControl(metrics_, control);
}

TChildMetrics *TLayoutPanel::FindMetrics(const QWidget *control) const
{
    return MetricsAt(IndexOfMetrics(control));
}

void TLayoutPanel::DropStaleMetrics(bool dropUnbound)
{
    std::size_t i = 0;
    while (i < metrics_.size()) {
        TChildMetrics *entry = metrics_[i].get();
        const bool stale = entry->Control ? IndexOfChild(entry->Control) < 0 : dropUnbound;
        if (stale)
            RemoveMetrics(entry); // the next entry moves up into position i
        else
            ++i;
    }
}

namespace {

// Re-links a rule of another entry that referred to the removed entry's control.
void Relink(TEdgeRule &rule, const TEdgeRule &replacement)
{
    rule.RelControl = replacement.RelControl;
    if (!replacement.RelControl)
        rule.RelEdge = replacement.RelEdge;
}

// A size taken from the removed control is kept as it stands; the rule no longer names the
// control, so that it can be written again.
void FreezeExtent(TEdgeRule &rule)
{
    rule.RelKind = rkDesign;
    rule.RelControl = nullptr;
}

} // namespace

void TLayoutPanel::RemoveMetrics(TChildMetrics *metrics)
{
    const int index = [&] {
        for (int i = 0; i < MetricsCount(); ++i) {
            if (metrics_[static_cast<std::size_t>(i)].get() == metrics)
                return i;
        }
        return -1;
    }();
    if (index < 0)
        return;
    ResetMetrics(metrics);
    if (QWidget *removed = metrics->Control) {
        const TEdgeRule *mine = metrics->Rules;
        for (const auto &other : metrics_) {
            for (int slot = 0; slot < 4; ++slot) {
                TEdgeRule &rule = other->Rules[slot];
                if (!rule.Bound || rule.RelControl != removed)
                    continue;
                ResetMetrics(other.get());
                const quint8 extent = slot % 2 == 0 ? leWidth : leHeight;
                if (slot < 2)
                    Relink(rule, mine[slot]);
                else if (rule.Edge == extent)
                    FreezeExtent(rule);
                else if (mine[slot].Edge == extent)
                    Relink(rule, mine[slot - 2]);
                else
                    Relink(rule, mine[slot]);
            }
        }
    }
    metrics_.erase(metrics_.begin() + index);
}

// --- Layout switch -------------------------------------------------------------------------

bool TLayoutPanel::LayoutEnabled() const
{
    return writingState_ || suspendCount_ == 0;
}

void TLayoutPanel::SetLayoutEnabled(bool enabled)
{
    if (!designState_)
        return;
    if (enabled) {
        suspendCount_ = 0;
        solver_.MarkForRebuild();
        ReopenEquations();
        ResetAllMetrics();
    } else {
        suspendCount_ = 1;
    }
}

void TLayoutPanel::SuspendLayout()
{
    ++suspendCount_;
}

void TLayoutPanel::ResumeLayout()
{
    if (suspendCount_ > 0)
        --suspendCount_;
}

// --- Alignment requests from the window system ---------------------------------------------

void TLayoutPanel::AlignControls(QWidget *control)
{
    PlaceBottomAligned();
    if (!control)
        DropStaleMetrics(false);
    DoLayout();
}

void TLayoutPanel::PlaceBottomAligned()
{
    if (!bottomAligned_ || IndexOfChild(bottomAligned_) < 0)
        return;
    const QRect inside = contentsRect();
    const int height = bottomAligned_->height();
    const QScopedValueRollback<bool> placing(placingAligned_, true);
    bottomAligned_->setGeometry(inside.left(), inside.bottom() + 1 - height, inside.width(),
                                height);
}

void TLayoutPanel::RequestFromPlatform(bool allChildren)
{
    if (alignDisabled_ > 0 || passRunning_) {
        alignHeld_ = true;
        return;
    }
    // No exception may reach the event loop: the failure is reported instead.
    try {
        AlignControls(allChildren ? nullptr : this); // any control but none: no stale drop
    } catch (const std::exception &error) {
        ReportFailure(QString::fromUtf8(error.what()));
        return;
    } catch (...) {
        ReportFailure(QStringLiteral("Unknown layout error"));
        return;
    }
    if (failing_) {
        failing_ = false;
        emit LayoutRecovered();
    }
}

void TLayoutPanel::ReportFailure(const QString &message)
{
    failing_ = true;
    emit LayoutFailed(message);
}

void TLayoutPanel::EnableAlign()
{
    if (alignDisabled_ > 0)
        --alignDisabled_;
}

void TLayoutPanel::RunHeldRequest()
{
    // Only one pass follows the moves of a pass: the follow-up's own moves start nothing more.
    const bool run = alignHeld_ && !inFollowUp_;
    alignHeld_ = false;
    if (!run)
        return;
    const QScopedValueRollback<bool> followUp(inFollowUp_, true);
    RequestFromPlatform(true);
}

void TLayoutPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    RequestFromPlatform(true);
}

void TLayoutPanel::childEvent(QChildEvent *event)
{
    QFrame::childEvent(event);
    QObject *child = event->child();
    if (event->type() == QEvent::ChildAdded && child->isWidgetType()) {
        child->installEventFilter(this);
        if (!insertPosted_) {
            insertPosted_ = true;
            QCoreApplication::postEvent(this, new QEvent(ChildInsertedEvent));
        }
    } else if (event->type() == QEvent::ChildRemoved) {
        // A child being destroyed is no longer a widget by now: every removal counts.
        child->removeEventFilter(this);
        if (child == bottomAligned_)
            bottomAligned_ = nullptr;
        // The entry goes at once, even while a pass holds requests back: no entry may keep a
        // control that has left.
        DropStaleMetrics(false);
        RequestFromPlatform(true);
    }
}

void TLayoutPanel::customEvent(QEvent *event)
{
    if (event->type() != ChildInsertedEvent) {
        QFrame::customEvent(event);
        return;
    }
    insertPosted_ = false;
    RequestFromPlatform(false);
}

bool TLayoutPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (moved && !placingAligned_ && watched->parent() == this && IsChildControl(watched))
        RequestFromPlatform(false);
    return QFrame::eventFilter(watched, event);
}

} // namespace vl::layout
