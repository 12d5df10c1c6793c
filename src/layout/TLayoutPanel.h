#pragma once

#include <QFrame>

// The constraint layout panel: places its children from stored per-child rules.
class TLayoutPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TLayoutPanel(QWidget *parent = nullptr);
};
