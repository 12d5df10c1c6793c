/*
 * Reads one value from a text file laid out like a registry export and derives the theme folder
 * from it. Lookup passes what ReadValue finds to ThemeDirFromValue, without checking that the
 * folder exists. A read may also write: ReadValue calls CreateKey when the file cannot be opened
 * or lacks the section. Nothing is cached, so each call reads the file again.
 */
#include "app/desktop/ThemeFolderLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

bool IsSectionLine(const QString &line)
{
    return line.startsWith(u'[') && line.endsWith(u']');
}

// A quoted value keeps its blanks; typed values of a registry export are not text.
QString TextOfValue(const QString &raw)
{
    const QString value = raw.trimmed();
    // A lone quote both starts and ends the text; the size check keeps it from being stripped to
    // nothing.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    static const QStringList typedPrefixes = {QStringLiteral("dword:"), QStringLiteral("qword:"),
                                              QStringLiteral("hex:"), QStringLiteral("hex(")};
    // Only unquoted values get this far, so "dword:1" in quotes still counts as text.
    for (const QString &prefix : typedPrefixes) {
        if (value.startsWith(prefix, Qt::CaseInsensitive))
            throw ERegistryValueNotText("The value of HKEY_CLASSES_ROOT\\VLPackFile\\DefaultIcon "
                                        "is not text");
    }
    return value;
}

} // namespace

ThemeFolderLookup::ThemeFolderLookup(QString settingsPath) : settingsPath_(std::move(settingsPath))
{
}

QString ThemeFolderLookup::DefaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vantelle/registry.ini");
}

QString ThemeFolderLookup::KeySection()
{
    return QStringLiteral("[HKEY_CLASSES_ROOT\\VLPackFile\\DefaultIcon]");
}

QString ThemeFolderLookup::ThemeDirFromValue(const QString &value)
{
    // A 20-character value keeps its first 5. One of 15 or fewer keeps none, which gives
    // "/CurrentTheme"; without qMax, left() would take a negative count and return the whole
    // value.
    return value.left(qMax<qsizetype>(0, value.size() - kCutCharacters)) + QDir::separator() +
           QStringLiteral("CurrentTheme");
}

QString ThemeFolderLookup::ReadValue() const
{
    QFile file(settingsPath_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        CreateKey();
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool inKey = false;
    bool keyFound = false;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (IsSectionLine(line)) {
            inKey = line.compare(KeySection(), Qt::CaseInsensitive) == 0;
            // Stays true once set, while inKey drops back at the next other section.
            keyFound = keyFound || inKey;
            continue;
        }
        if (!inKey || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // Only the first "=" divides the line, so later ones remain in the value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == QStringLiteral("@"))
            return TextOfValue(line.mid(equals + 1));
    }
    file.close();
    // A section that exists without an "@" line is left alone, since CreateKey would add a second
    // header.
    if (!keyFound)
        CreateKey();
    return {};
}

QString ThemeFolderLookup::Lookup() const
{
    return ThemeDirFromValue(ReadValue());
}

void ThemeFolderLookup::CreateKey() const
{
    QDir().mkpath(QFileInfo(settingsPath_).absolutePath());
    QFile file(settingsPath_);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    // The last line may lack its line end; the header would then join it and not be recognised.
    if (file.size() > 0)
        file.write("\n");
    file.write(KeySection().toUtf8() + "\n");
}
