/*
 * Builds a picture's path from a theme entry and tells by the extension whether a file is a
 * picture.
 */
#include "app/ImageEntry.h"

#include "app/PictureLoader.h"
#include "core/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vl {

std::string ImageFileName(const std::string &entryText)
{
    return FromChar(entryText, 11);
}

QString ImagePath(const std::string &themeDir, const std::string &fileName)
{
    QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    // Done by hand because fromNativeSeparators changes backslashes only on Windows; "a\b.bmp"
    // becomes "a/b.bmp".
    name.replace(u'\\', u'/');
    return QDir::fromNativeSeparators(QFile::decodeName(QByteArray::fromStdString(themeDir))) +
           u'/' + name;
}

bool IsPictureFile(const QString &path)
{
    return PictureLoader::IsKnownExtension(QFileInfo(path).suffix());
}

} // namespace vl
