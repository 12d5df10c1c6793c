#pragma once

#include "Stopwatch.h"

#include <QBasicTimer>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTimerEvent>
#include <QWidget>

#include <functional>
#include <utility>

// The longest time a widget went without a repaint while something ran: a timer marks the
// widget for repainting every few milliseconds, so each turn of the event loop that can repaint
// does. Optionally notes what the window showed on either side of the longest gap.
class RepaintGaps : public QObject
{
public:
    static constexpr int kAskEveryMs = 5;

    // describe: what the window shows at a moment (status texts, say); may be empty.
    explicit RepaintGaps(QWidget &widget, std::function<QString()> describe = {})
        : widget_(widget), describe_(std::move(describe))
    {
        widget_.installEventFilter(this);
    }

    void Start()
    {
        watch_ = Stopwatch();
        lastPaint_ = 0;
        longest_ = 0;
        lastTexts_ = before_ = after_ = Texts();
        timer_.start(kAskEveryMs, this);
    }

    // Ends the stretch: the time since the last repaint counts as a gap too.
    void Stop()
    {
        timer_.stop();
        NoteRepaint();
    }

    double LongestSeconds() const { return longest_; }
    // What the window showed when the longest gap began and when it ended.
    const QString &Before() const { return before_; }
    const QString &After() const { return after_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && timer_.isActive())
            NoteRepaint();
        return QObject::eventFilter(watched, event);
    }

    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == timer_.timerId())
            widget_.update();
    }

private:
    QString Texts() const { return describe_ ? describe_() : QString(); }

    void NoteRepaint()
    {
        const double now = watch_.Seconds();
        if (now - lastPaint_ > longest_) {
            longest_ = now - lastPaint_;
            before_ = lastTexts_;
            after_ = Texts();
        }
        lastPaint_ = now;
        if (describe_)
            lastTexts_ = Texts();
    }

    QWidget &widget_;
    std::function<QString()> describe_;
    QBasicTimer timer_;
    Stopwatch watch_;
    double lastPaint_ = 0;
    double longest_ = 0;
    QString lastTexts_, before_, after_;
};
