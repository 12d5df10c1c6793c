#include "app/DroppedItem.h"

#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

DroppedItem DroppedItem::Of(const QMimeData &data, const QString &themeMask)
{
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    // The address carries the name's bytes: decoding it as text would turn a name that is not
    // UTF-8 into one that does not exist.
    const std::string bytes = vl::AbsolutePath(
        QByteArray::fromPercentEncoding(urls.first().path(QUrl::FullyEncoded).toLatin1())
            .toStdString());
    if (vl::IsFolder(bytes))
        return {Kind::Folder, vl::CleanPath(bytes)};
    // QDir::match ignores letter case, as the file list does.
    if (vl::IsRegularFile(bytes) &&
        QDir::match(themeMask, vl::ReadableFileName(vl::NameOfPath(bytes))))
        return {Kind::ThemeFile, bytes};
    return {};
}
