#pragma once

#include <QStatusBar>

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
    QString PanelText(int panel) const;
    QLabel *Panel(int panel) const;

private:
    QLabel *panels_[2];
};
