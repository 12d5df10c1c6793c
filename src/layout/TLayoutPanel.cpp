#include "TLayoutPanel.h"

TLayoutPanel::TLayoutPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TLayoutPanel::SetBottomAligned(QWidget *child)
{
    bottomAligned_ = child;
}
