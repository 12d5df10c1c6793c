#pragma once

#include <QFrame>

class QAbstractScrollArea;
class QLabel;
class QLineEdit;

// The find field of an outline tree: a line to type in and a label saying how many nodes hold
// the text, laid over the bottom edge of the tree's rows. It is a child of the tree, not of a
// layout panel, so that it moves none of the window's controls; hidden until asked for.
class FindBar : public QFrame
{
    Q_OBJECT
public:
    explicit FindBar(QAbstractScrollArea &tree);

    QLineEdit *Field() const { return field_; }
    QLabel *Label() const { return label_; }
    // Shows the bar over the tree, gives its field the focus and selects the text in it.
    void Open();
    // Hides the bar and gives the focus back to the tree.
    void Close();
    // The bar covers the bottom edge of the rows, unless the row shown to the author (in the
    // viewport's coordinates) would lie under it there: then it covers the top edge.
    void KeepClearOf(const QRect &row);

signals:
    void TextEdited(const QString &text);
    void NextRequested();     // Enter
    void PreviousRequested(); // Shift+Enter
    void Closed();            // Escape, or Close

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Place();
    int BarHeight() const;

    QAbstractScrollArea &tree_;
    // Kept apart from the tree: the tree's destructor still sends its viewport events, when the
    // tree may no longer be asked for it.
    QWidget *const viewport_;
    QLineEdit *field_;
    QLabel *label_;
    bool atTop_ = false;
};
