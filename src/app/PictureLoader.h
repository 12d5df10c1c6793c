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
    // Lower limits for thumbnails, which are decoded whole on a worker before being scaled.
    static constexpr qint64 kMaxThumbnailPixels = 16LL * 1024 * 1024;
    static constexpr qint64 kMaxThumbnailFileBytes = 256LL * 1024 * 1024;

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
    // As Load, scaled down to fit box with its aspect kept; safe on any thread. Also throws
    // "Picture too large for a thumbnail".
    static QImage LoadFitted(const QString &path, const std::string &filePath, const QSize &box);

private:
    // An invalid box reads the picture at its own size, under the preview's limits.
    static QImage Read(const QString &path, const std::string &filePath, const QSize &box);
};
