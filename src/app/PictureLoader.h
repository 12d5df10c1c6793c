#pragma once

#include <QImage>
#include <QString>

#include <stdexcept>
#include <string>

// A picture that cannot be shown: missing, of an unknown kind, or damaged.
class EPictureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Loads a picture for the preview; its kind follows the file's extension (letter case
// ignored): "bmp" a bitmap, "ico" an icon, "wmf" and "emf" metafiles.
class PictureLoader
{
public:
    // A picture claiming more pixels than this is refused before it is read.
    static constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;
    static constexpr int kMaxSide = 32768;

    static bool IsKnownExtension(const QString &extension);
    // Throws EPictureError with "Cannot open file %s", "Unknown picture file extension
    // (.%s)" or "Bitmap image is not valid".
    static QImage Load(const QString &path);
    // The same, reading the file at filePath (bytes, as the file system names it) while the
    // texts name path: a picture found under another letter case keeps the name the theme
    // gave it in every message.
    static QImage Load(const QString &path, const std::string &filePath);
    // Whether Load would show the picture: the text of its error, or empty.
    static QString ProblemOf(const QString &path, const std::string &filePath);
};
