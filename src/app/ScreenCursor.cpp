/*
 * Keeps at most one entry on Qt's stack of override cursors: Set compares the old shape with the
 * new and pushes, changes or pops, and the destructor pops what is left.
 */
#include "app/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

ScreenCursor::~ScreenCursor()
{
    Set(vl::CursorShape::Default);
}

void ScreenCursor::Set(vl::CursorShape shape)
{
    const bool overridden = shape_ != vl::CursorShape::Default;
    shape_ = shape;
    if (shape == vl::CursorShape::Default) {
        if (overridden)
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor cursor(shape == vl::CursorShape::Busy ? Qt::WaitCursor : Qt::ArrowCursor);
    if (overridden)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}
