#include "app/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

void OpenWithDesktop(const QString &file, const QString &)
{
    // A local-file URL: the path is never read by a shell.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
