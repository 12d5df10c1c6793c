#include "app/desktop/ProgramIcon.h"

#include <QDirIterator>

QIcon ProgramIcon()
{
    // Each size in a folder of its own, :/icons/16x16/ID.png and so on: the icon picks the
    // one that fits wherever it is shown.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}
