#pragma once

// Drags and drops on the window for its tests (header only: the support library links no
// Qt Widgets).
#include "app/TForm1.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

inline std::unique_ptr<QMimeData> Carrying(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Sends a drag's entry and, when it is taken, its drop over a control of the window (the
// window itself by default); returns whether the window took it.
inline bool DragAndDrop(TForm1 &form, const QMimeData &data,
                        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
                        QWidget *over = nullptr)
{
    QWidget *target = over != nullptr ? over : &form;
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    if (enter.dropAction() != Qt::CopyAction)
        qWarning("drag taken as %d, not as a copy", int(enter.dropAction()));
    QDropEvent drop(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // What was dropped opens once the drop has returned.
    QCoreApplication::processEvents();
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}
