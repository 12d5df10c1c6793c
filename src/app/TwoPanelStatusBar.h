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

    explicit TwoPanelStatusBar(QWidget *parent = nullptr);

    void SetPanelText(int panel, const QString &text);
    QString PanelText(int panel) const;
    QLabel *Panel(int panel) const;

private:
    QLabel *panels_[2];
};
