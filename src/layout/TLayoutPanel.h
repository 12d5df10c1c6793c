#pragma once

#include <QFrame>

// The constraint layout panel: places its children from stored per-child rules.
class TLayoutPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TLayoutPanel(QWidget *parent = nullptr);

    // The child keeps to the panel's bottom edge inside the bevel, as the platform aligns
    // a bottom-aligned control (the status bar); it is placed before every layout pass.
    void SetBottomAligned(QWidget *child);

private:
    QWidget *bottomAligned_ = nullptr;
};
