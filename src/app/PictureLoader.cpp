#include "PictureLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

std::string Local8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

bool IsMetafile(const QString &extension)
{
    return extension.compare(QStringLiteral("wmf"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QStringLiteral("emf"), Qt::CaseInsensitive) == 0;
}

bool IsSaneSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= PictureLoader::kMaxSide &&
           size.height() <= PictureLoader::kMaxSide &&
           qint64(size.width()) * size.height() <= PictureLoader::kMaxPixels;
}

} // namespace

bool PictureLoader::IsKnownExtension(const QString &extension)
{
    return extension.compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QStringLiteral("ico"), Qt::CaseInsensitive) == 0 ||
           IsMetafile(extension);
}

QImage PictureLoader::Load(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    if (!IsKnownExtension(extension))
        throw EPictureError("Unknown picture file extension (." + Local8Bit(extension) + ")");
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw EPictureError("Cannot open file " + Local8Bit(QDir::toNativeSeparators(path)));
    // No metafile decoder is at hand on this platform.
    if (IsMetafile(extension))
        throw EPictureError("Metafile pictures cannot be shown (." + Local8Bit(extension) + ")");
    QImageReader reader(&file, extension.toLower().toLatin1());
    reader.setDecideFormatFromContent(false);
    // A damaged header may claim a huge picture: refuse it before reading.
    if (reader.supportsOption(QImageIOHandler::Size) && !IsSaneSize(reader.size()))
        throw EPictureError("Bitmap image is not valid");
    const QImage image = reader.read();
    if (image.isNull())
        throw EPictureError("Bitmap image is not valid");
    return image;
}
