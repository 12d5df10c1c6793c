#include "app/DroppedItem.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

DroppedItem DroppedItem::Of(const QMimeData &data, const QString &themeMask)
{
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QFileInfo item(urls.first().toLocalFile());
    if (item.isDir())
        return {Kind::Folder, item.absoluteFilePath()};
    // QDir::match ignores letter case, as the file list does.
    if (item.isFile() && QDir::match(themeMask, item.fileName()))
        return {Kind::ThemeFile, item.absoluteFilePath()};
    return {};
}
