// Arbitrary bytes as a picture file, loaded through the preview's loader: the first byte
// picks the file's extension, the rest is the file.
#include "app/PictureLoader.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

namespace {

const char *const kExtensions[] = {"bmp", "BMP", "ico", "wmf"};

const QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path =
        scratch().filePath(QStringLiteral("picture.") + QLatin1String(kExtensions[data[0] % 4]));
    if (FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    try {
        // The preview shows what was loaded as a pixmap.
        const QPixmap shown = QPixmap::fromImage(PictureLoader::Load(path));
        (void)shown;
    } catch (const EPictureError &) {
        // A picture that cannot be shown is reported; that is a valid outcome.
    }
    return 0;
}
