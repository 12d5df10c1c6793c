/*
 * Gives the export file's path and its folder as bytes. On Windows both are fixed strings;
 * elsewhere both come from the home folder through FileNameBytes.
 */
#include "core/text/ExportLocation.h"

#include "core/text/FileNameText.h"

#include <QDir>

namespace vl {

namespace {

std::string NativePath(const QString &path)
{
    return FileNameBytes(QDir::toNativeSeparators(path));
}

} // namespace

std::string ExportFilePath()
{
#ifdef Q_OS_WIN
    return "c:\\VL Theme Analysis.Txt";
#else
    return NativePath(QDir::home().filePath(QStringLiteral("VL Theme Analysis.Txt")));
#endif
}

std::string ExportFileFolder()
{
#ifdef Q_OS_WIN
    return "c:\\";
#else
    return NativePath(QDir::homePath());
#endif
}

} // namespace vl
