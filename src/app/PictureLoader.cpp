/*
 * Turns a picture file into a QImage, or throws EPictureError with a text for the user. The public
 * loaders all lead to Read, which goes from cheap tests to costly ones: extension, opening, file
 * size, the size in the header, missing pixel rows, and then the decoding itself. The box passed
 * to Read decides between the full-size limits and the lower thumbnail limits. No state is kept
 * between calls.
 */
#include "app/PictureLoader.h"

#include "app/ThumbnailDecoder.h"

#include "core/analysis/ImageEntry.h"
#include "core/text/FileNameText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

namespace {

// Error texts are 8-bit; they are shown through ReadableFileName, which reads UTF-8 first.
std::string Utf8(const QString &text)
{
    return text.toStdString();
}

bool IsMetafile(const QString &extension)
{
    return extension.compare(QStringLiteral("wmf"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QStringLiteral("emf"), Qt::CaseInsensitive) == 0;
}

// The area is limited as well as the sides: 32768 x 2048 is exactly kMaxPixels and passes, 32768 x
// 2049 is refused although both sides are in range.
bool IsSaneSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= PictureLoader::kMaxSide &&
           size.height() <= PictureLoader::kMaxSide &&
           qint64(size.width()) * size.height() <= PictureLoader::kMaxPixels;
}

bool IsBitmap(const QString &extension)
{
    return extension.compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0;
}

// An uncompressed bitmap whose file ends before the pixels its header announces: the
// decoder would show rows that were never in the file. Sizes past the limits are refused
// later by the size check.
bool IsCutShort(QFile &file)
{
    // Peeking leaves the read position alone, so the decoder still starts at the beginning of the
    // file.
    const QByteArray header = file.peek(34);
    if (header.size() < 34 || !header.startsWith("BM"))
        return false;
    const auto u32 = [&header](int at) { return qFromLittleEndian<quint32>(header.data() + at); };
    const auto i32 = [&header](int at) { return qFromLittleEndian<qint32>(header.data() + at); };
    const quint32 pixelOffset = u32(10);
    const quint32 infoSize = u32(14);
    const qint64 width = i32(18);
    // A negative height marks rows stored from the top down. It is widened to 64 bits so that qAbs
    // cannot overflow on the lowest 32-bit value.
    const qint64 height = i32(22);
    const int bitsPerPixel = qFromLittleEndian<quint16>(header.data() + 28);
    const quint32 compression = u32(30);
    const bool uncompressed = compression == 0 || compression == 3;
    // False here means only that this test does not apply; the decoder still has its say. The
    // bounds also keep the product below small: at most 131072 bytes a row times 32768 rows.
    if (infoSize < 40 || !uncompressed || width <= 0 || width > PictureLoader::kMaxSide ||
        qAbs(height) > PictureLoader::kMaxSide || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return false;
    // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // * 4 = 12 bytes. With 2 rows and a pixel offset of 54 the file needs 78 bytes.
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return file.size() < qint64(pixelOffset) + rowBytes * qAbs(height);
}

} // namespace

bool PictureLoader::IsKnownExtension(const QString &extension)
{
    return vl::IsPictureExtension(extension);
}

QImage PictureLoader::Load(const QString &path)
{
    return Load(path, vl::FileNameBytes(path));
}

QImage PictureLoader::Load(const QString &path, const std::string &filePath)
{
    return Read(path, filePath, QSize());
}

// A picture of 5000 x 4000 has 20,000,000 pixels, over kMaxThumbnailPixels but under kMaxPixels,
// so this throws where Load goes on to read it.
QImage PictureLoader::LoadFitted(const QString &path, const std::string &filePath, const QSize &box)
{
    return Read(path, filePath, box);
}

QImage PictureLoader::Read(const QString &path, const std::string &filePath, const QSize &box)
{
    const QString extension = QFileInfo(path).suffix();
    // The kind is judged before the file is opened, so an unknown extension is reported as such
    // even when the file does not exist.
    if (!IsKnownExtension(extension))
        throw EPictureError("Unknown picture file extension (." + Utf8(extension) + ")");
    QFile file;
    if (!OpenPlainPictureFile(file, filePath))
        throw EPictureError("Cannot open file " + Utf8(QDir::toNativeSeparators(path)));
    // No metafile decoder is at hand on this platform.
    if (IsMetafile(extension))
        throw EPictureError("Metafile pictures cannot be shown (." + Utf8(extension) + ")");
    const bool fitted = box.isValid();
    if (fitted && file.size() > kMaxThumbnailFileBytes)
        throw EPictureError("Picture too large for a thumbnail");
    const QByteArray format = extension.toLower().toLatin1();
    {
        // A damaged header may claim a huge picture: refuse it before reading.
        QImageReader probe(&file, format);
        probe.setDecideFormatFromContent(false);
        if (probe.supportsOption(QImageIOHandler::Size)) {
            const QSize size = probe.size();
            if (!IsSaneSize(size))
                throw EPictureError("Bitmap image is not valid");
            // A thumbnail is decoded whole and then scaled: a big one would hold a worker long.
            if (fitted && qint64(size.width()) * size.height() > kMaxThumbnailPixels)
                throw EPictureError("Picture too large for a thumbnail");
        }
    }
    // The probe has moved the read position. The rewind must come first, since both the peek in
    // IsCutShort and the second reader start from where the file stands.
    if (!file.seek(0) || (IsBitmap(extension) && IsCutShort(file)))
        throw EPictureError("Bitmap image is not valid");
    QImageReader reader(&file, format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EPictureError("Bitmap image is not valid");
    // Only shrinks: 64 x 32 in a box of 16 x 16 becomes 16 x 8, while 10 x 10 stays as it is.
    if (fitted && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString PictureLoader::ProblemOf(const QString &path, const std::string &filePath)
{
    try {
        // The image is thrown away. A full read is needed because damage may show only while
        // decoding, so this costs as much as Load.
        Load(path, filePath);
    } catch (const EPictureError &error) {
        return vl::ReadableFileName(error.what());
    }
    return {};
}
