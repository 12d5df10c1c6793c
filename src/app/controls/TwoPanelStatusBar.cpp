/*
 * Shows two texts, each set in one of two ways: SetPanelText changes the label at once, while
 * SetPanelBytes stores the bytes and posts a queued call that decodes them later. pending_ marks a
 * panel whose stored bytes are newer than its label, and showPosted_ saves posting a call for each
 * text. The latest text has to be read through PanelText, since the label may lag behind.
 */
#include "app/controls/TwoPanelStatusBar.h"

#include "core/text/Windows1252.h"

#include <QLabel>

TwoPanelStatusBar::TwoPanelStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (QLabel *&panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setMinimumWidth(0);
        // Ignored lets the label be narrower than its text, so a long text cannot force the window
        // wider.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    panels_[0]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    panels_[0]->setFixedWidth(kPanel0Width);
    panels_[0]->setObjectName(QStringLiteral("Panel0"));
    panels_[1]->setObjectName(QStringLiteral("Panel1"));
    panels_[0]->setAccessibleName(QStringLiteral("Command"));
    panels_[0]->setAccessibleDescription(QStringLiteral("What the command does or how it ended"));
    panels_[1]->setAccessibleName(QStringLiteral("Progress"));
    panels_[1]->setAccessibleDescription(
        QStringLiteral("How far the command has come, hints and why a command failed"));
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
}

void TwoPanelStatusBar::SetPanelText(int panel, const QString &text)
{
    // A text set now replaces one still waiting.
    pending_[IndexOf(panel)] = false;
    Panel(panel)->setText(text.left(kMaxShownLength));
    // A long text (why a command failed) is read whole by pointing at it.
    Panel(panel)->setToolTip(Panel(panel)->text());
}

void TwoPanelStatusBar::SetPanelBytes(int panel, std::string_view bytes)
{
    const int i = IndexOf(panel);
    // One byte is one character: only the part the panel shows is kept, not a 50 MB name.
    pendingBytes_[i].assign(bytes.substr(0, kMaxShownLength));
    pending_[i] = true;
    if (!showPosted_) {
        showPosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { ShowPendingBytes(); }, Qt::QueuedConnection);
    }
}

void TwoPanelStatusBar::ShowPendingBytes() const
{
    // PanelText may come here ahead of the queued call. That call then finds nothing pending, or
    // shows the bytes set since.
    showPosted_ = false;
    for (int i = 0; i < 2; ++i) {
        if (pending_[i])
            panels_[i]->setText(vl::DecodeWindows1252(pendingBytes_[i]));
        pending_[i] = false;
    }
}

QString TwoPanelStatusBar::PanelText(int panel) const
{
    if (pending_[IndexOf(panel)])
        ShowPendingBytes();
    return Panel(panel)->text();
}

QLabel *TwoPanelStatusBar::Panel(int panel) const
{
    return panels_[IndexOf(panel)];
}
