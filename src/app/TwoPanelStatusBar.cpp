/*
 * Builds a status bar of two sunken labels, the first of fixed width and the second stretching,
 * and passes texts to and from them by panel index.
 */
#include "app/TwoPanelStatusBar.h"

#include <QLabel>

TwoPanelStatusBar::TwoPanelStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (QLabel *&panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setMinimumWidth(0);
        // Ignored keeps a long text from widening the window through the label's size hint.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    panels_[0]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    panels_[0]->setFixedWidth(kPanel0Width);
    panels_[0]->setObjectName(QStringLiteral("Panel0"));
    panels_[1]->setObjectName(QStringLiteral("Panel1"));
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
}

void TwoPanelStatusBar::SetPanelText(int panel, const QString &text)
{
    Panel(panel)->setText(text.left(kMaxShownLength));
}

QString TwoPanelStatusBar::PanelText(int panel) const
{
    return Panel(panel)->text();
}

QLabel *TwoPanelStatusBar::Panel(int panel) const
{
    // Every index but 0 means panel 1, so the array is never overrun.
    return panels_[panel == 0 ? 0 : 1];
}
