#pragma once

#include <QPointer>
#include <QWidget>

// A frame drawn over the edge of whichever control of the window has the keyboard focus, so
// that the focus can be seen on every control, whatever the style draws of its own (item
// views and scroll areas draw little or nothing). It follows the control as the layout moves
// it, takes no input and is not one of the window's controls.
class FocusMarker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 2;

    explicit FocusMarker(QWidget &window);

    // The control the frame is drawn around, or nullptr.
    QWidget *Marked() const { return marked_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Follow(QWidget *now);
    void Watch(QWidget *control, bool watch);
    void Place();

    QWidget &window_;
    QPointer<QWidget> marked_;
};
