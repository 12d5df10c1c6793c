/*
 * Lays a search field over an outline tree and turns typing and keys into signals; the searching
 * itself is left to whoever receives them. Open and Close handle visibility and focus, while Place
 * computes the position from the viewport and atTop_. An event filter on the viewport repeats
 * Place when it moves or resizes, and one on the field catches Escape and Enter.
 */
#include "app/controls/FindBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

FindBar::FindBar(QAbstractScrollArea &tree)
    : QFrame(&tree), tree_(tree), viewport_(tree.viewport()), field_(new QLineEdit(this)),
      label_(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 4, 2);
    layout->setSpacing(6);
    layout->addWidget(field_, 1);
    layout->addWidget(label_);
    field_->setClearButtonEnabled(true);
    field_->setAccessibleName(QStringLiteral("Find in outline"));
    field_->setAccessibleDescription(
        QStringLiteral("Type to find a node; Enter or F3 next, Shift+F3 previous, Escape closes"));
    field_->setPlaceholderText(QStringLiteral("Find"));
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textEdited, this, &FindBar::TextEdited);
    // The tree's scroll bars coming and going move and resize its viewport.
    viewport_->installEventFilter(this);
    hide();
}

void FindBar::Open()
{
    // Each opening starts at the bottom edge; KeepClearOf may move the bar afterwards.
    atTop_ = false;
    Place();
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::Close()
{
    // Read before hide(), which takes the focus away from the field. The tree gets the focus only
    // if the bar had it, so closing does not steal it from another control.
    const bool hadFocus = isAncestorOf(window()->focusWidget());
    hide();
    if (hadFocus)
        tree_.setFocus(Qt::OtherFocusReason);
    emit Closed();
}

void FindBar::KeepClearOf(const QRect &row)
{
    const int height = BarHeight();
    const int viewportHeight = viewport_->height();
    // With a viewport 200 high and a bar of 30, a row from 156 to 175 reaches past 170, so the bar
    // goes to the top. A row that touches both edge zones leaves it at the bottom, and so does a
    // row touching neither.
    const bool underBottom = row.bottom() >= viewportHeight - height;
    const bool underTop = row.top() < height;
    const bool atTop = underBottom && !underTop;
    if (atTop != atTop_) {
        atTop_ = atTop;
        Place();
    }
}

int FindBar::BarHeight() const
{
    return field_->sizeHint().height() + 6;
}

void FindBar::Place()
{
    // The viewport and the bar are both children of the tree, so this geometry needs no
    // conversion.
    const QRect viewport = viewport_->geometry();
    const int height = std::min(BarHeight(), viewport.height());
    // QRect::bottom() is the last row inside, hence the + 1: a viewport from 0 to 199 and a bar of
    // 30 give a top of 170.
    const int top = atTop_ ? viewport.top() : viewport.bottom() + 1 - height;
    setGeometry(viewport.left(), top, viewport.width(), height);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        Place();
    } else if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            Close();
            // Returning true ends the key here, so the line edit does not handle it too.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                emit PreviousRequested();
            else
                emit NextRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
