#pragma once

// The find field of the window's trees, for the window's tests (header only: the core's tests
// link no Qt Widgets).
#include "app/controls/FindBar.h"
#include "app/controls/TreeFinder.h"
#include "app/controls/tree/THETreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QtGlobal>

inline TreeFinder &FinderOf(const THETreeView *tree)
{
    TreeFinder *finder = tree->findChild<TreeFinder *>();
    if (finder == nullptr)
        qFatal("The tree has no finder");
    return *finder;
}

inline FindBar &BarOf(const THETreeView *tree)
{
    return FinderOf(tree).Bar();
}

// Types text as a keyboard would, letters beyond Latin-1 included.
inline void Type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
