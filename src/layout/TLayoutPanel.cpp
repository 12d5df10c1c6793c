#include "TLayoutPanel.h"

TLayoutPanel::TLayoutPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}
