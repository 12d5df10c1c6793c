#pragma once

#include "app/controls/FileListBox.h"

#include <QListWidgetItem>
#include <QString>

// Makes the file the list shows as shownName current, as a click on it would; false when
// the list shows no such file.
inline bool SelectFile(FileListBox &list, const QString &shownName)
{
    const QList<QListWidgetItem *> found = list.findItems(shownName, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list.setCurrentItem(found.first());
    return true;
}
