#include "app/desktop/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenWithDesktop(const QString &file, const QString &)
{
    // A local-file URL: the path is never read by a shell.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
