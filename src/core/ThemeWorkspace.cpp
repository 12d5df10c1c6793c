#include "core/ThemeWorkspace.h"

#include <QDir>
#include <QFile>

namespace vl {

namespace {

std::string NativePath(const QString &path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString();
}

} // namespace

ThemeWorkspace::ThemeWorkspace()
{
    TreeView1.UseMemoryBudget(Memory);
    ObjectProps.UseMemoryBudget(Memory);
    TreeView1.AppendChild(nullptr, "Theme");
#ifdef Q_OS_WIN
    ExportPath = "c:\\VL Theme Analysis.Txt";
    ExportFolder = "c:\\";
#else
    ExportPath = NativePath(QDir::home().filePath(QStringLiteral("VL Theme Analysis.Txt")));
    ExportFolder = NativePath(QDir::homePath());
#endif
}

} // namespace vl
