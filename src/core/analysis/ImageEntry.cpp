/*
 * Takes file names out of outline entry texts, decides which entries and extensions count as
 * pictures, and locates the files. LocatePicture pairs the readable path from ImagePath with the
 * one the resolver finds.
 */
#include "core/analysis/ImageEntry.h"

#include "core/text/FileNameText.h"
#include "core/text/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vl {

std::string ImageFileName(std::string_view entryText)
{
    // "IMAGEFILE" has 9 characters and the separator is the 10th, so "IMAGEFILE a.bmp" gives
    // "a.bmp".
    return FromChar(entryText, 11);
}

QString ImagePath(const std::string &themeDir, const std::string &fileName)
{
    QString name = ReadableFileName(fileName);
    // Replaced by hand because fromNativeSeparators converts backslashes only on Windows.
    name.replace(u'\\', u'/');
    return QDir::fromNativeSeparators(ReadableFileName(themeDir)) + u'/' + name;
}

bool IsPictureExtension(const QString &extension)
{
    for (const char *known : {"bmp", "ico", "wmf", "emf"}) {
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsPictureFile(const QString &path)
{
    // suffix() is what follows the last dot, so "a.bmp.exe" counts as "exe" and is refused.
    return IsPictureExtension(QFileInfo(path).suffix());
}

std::optional<std::string> PreviewedFileName(std::string_view nodeText)
{
    if (!Contains(nodeText, "IMAGEFILE"))
        return std::nullopt;
    std::string fileName = ImageFileName(nodeText);
    // The test looks anywhere in the name, not just at its extension: "bmp1.ico" passes.
    if (!Contains(fileName, "bmp"))
        return std::nullopt;
    return fileName;
}

std::optional<std::string> EditedFileName(std::string_view nodeText)
{
    if (!Contains(nodeText, "bmp"))
        return std::nullopt;
    return ImageFileName(nodeText);
}

PictureFile LocatePicture(PicturePathResolver &resolver, const std::string &themeDir,
                          const std::string &fileName)
{
    const PictureLocation location = resolver.Locate(themeDir, fileName);
    return {ImagePath(themeDir, fileName), location.path, location.found};
}

PictureFile LocatePicture(const std::string &themeDir, const std::string &fileName)
{
    PicturePathResolver resolver;
    return LocatePicture(resolver, themeDir, fileName);
}

} // namespace vl
