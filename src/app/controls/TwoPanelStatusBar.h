#pragma once

#include <QStatusBar>

#include <string>
#include <string_view>

class QLabel;

// The status bar: panel 0 is 200 pixels wide and carries phase texts, panel 1 takes the
// rest of the bar and carries progress texts and hints.
class TwoPanelStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int kPanel0Width = 200;
    // More than a panel can ever show; a longer text (a theme line of any length) is cut
    // here, since laying out megabytes of text would stall the window.
    static constexpr int kMaxShownLength = 1000;

    explicit TwoPanelStatusBar(QWidget *parent = nullptr);

    void SetPanelText(int panel, const QString &text);
    // The same for a text of 8-bit Windows-1252 bytes, as a command sets it up to a million
    // times a second: the panel takes over the latest one when the window next handles its
    // events, before it repaints, so that only texts that can be seen are decoded and laid
    // out. PanelText gives the latest text at once.
    void SetPanelBytes(int panel, std::string_view bytes);
    QString PanelText(int panel) const;
    QLabel *Panel(int panel) const;

private:
    static int IndexOf(int panel) { return panel == 0 ? 0 : 1; }
    void ShowPendingBytes() const;

    QLabel *panels_[2];
    mutable std::string pendingBytes_[2];
    mutable bool pending_[2] = {false, false};
    mutable bool showPosted_ = false;
};
