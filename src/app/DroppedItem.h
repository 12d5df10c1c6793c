#pragma once

#include <QString>

class QMimeData;

// What a drag over the window carries, as far as the window takes drops: one theme file
// (a file whose name matches the file list's mask, letter case ignored) or one folder.
// Anything else, several items or a remote address included, is not taken.
struct DroppedItem
{
    enum class Kind
    {
        None,
        ThemeFile,
        Folder
    };

    Kind kind = Kind::None;
    QString path;

    static DroppedItem Of(const QMimeData &data, const QString &themeMask);
};
