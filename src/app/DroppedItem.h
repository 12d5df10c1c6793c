#pragma once

#include <QString>

#include <string>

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
    // The theme file's or the folder's path as the file system holds its bytes, which need
    // not be UTF-8.
    std::string path;

    static DroppedItem Of(const QMimeData &data, const QString &themeMask);
};
