#include "app/desktop/DocumentOpener.h"

#include <QByteArray>
#include <QDesktopServices>

bool OpenWithDesktop(const std::string &file, const std::string &)
{
    // A local-file URL: the path is never read by a shell.
    return QDesktopServices::openUrl(DocumentUrl(file));
}

QUrl DocumentUrl(const std::string &file)
{
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(file).toPercentEncoding("/"));
}
