/*
 * Chooses a text editor and starts it on a file as a separate process. Open takes its template
 * from Command and passes it to OpenWith, which expands it, or asks for the desktop's plain text
 * program when it is empty. The settings are opened anew for each read or write, so a newly stored
 * command counts from the next Open. Failures come back as a message.
 */
#include "app/desktop/TextEditor.h"

#include "app/desktop/EditorCommand.h"
#include "app/desktop/Version.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kCommandKey = QStringLiteral("Editor/Command");

bool IsInstalled(const QString &command)
{
    const QStringList words = EditorCommand::Arguments(command, QString(), 0);
    return !words.isEmpty() && !QStandardPaths::findExecutable(words.first()).isEmpty();
}

// The desktop entry of the default program for a type, as the desktop's own tool says.
QString DefaultDesktopEntry(const QString &mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // The wait blocks the caller for up to three seconds. It also fails when xdg-mime cannot be
    // started, so a missing tool reads as no default program.
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit) {
        query.kill();
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

} // namespace

TextEditor::TextEditor(QString settingsPath) : settingsPath_(std::move(settingsPath)) {}

const QStringList &TextEditor::KnownCommands()
{
    static const QStringList commands = {
        QStringLiteral("kate --line %l %f"),
        QStringLiteral("gedit +%l %f"),
        QStringLiteral("gnome-text-editor +%l %f"),
        QStringLiteral("code --goto %f:%l"),
        QStringLiteral("mousepad --line %l %f"),
        QStringLiteral("xed +%l %f"),
        QStringLiteral("geany +%l %f"),
        QStringLiteral("gvim +%l %f"),
    };
    return commands;
}

QStringList TextEditor::InstalledCommands()
{
    QStringList installed;
    for (const QString &known : KnownCommands()) {
        if (IsInstalled(known))
            installed << known;
    }
    return installed;
}

QString TextEditor::StoredCommand() const
{
    return QSettings(settingsPath_, QSettings::IniFormat).value(kCommandKey).toString().trimmed();
}

void TextEditor::StoreCommand(const QString &command) const
{
    QSettings settings(settingsPath_, QSettings::IniFormat);
    // Removing the key makes StoredCommand return the empty text, which sends Command on to the
    // known editors.
    if (command.trimmed().isEmpty())
        settings.remove(kCommandKey);
    else
        settings.setValue(kCommandKey, command.trimmed());
}

QString TextEditor::Command() const
{
    const QString stored = StoredCommand();
    if (!stored.isEmpty())
        return stored;
    for (const QString &known : KnownCommands()) {
        if (IsInstalled(known))
            return known;
    }
    return {};
}

QStringList TextEditor::DesktopTextProgram(const QString &file)
{
    const QString entry = DefaultDesktopEntry(QStringLiteral("text/plain"));
    // Were this program the default for plain text, starting it would bring the file back here
    // instead of to an editor.
    if (entry.isEmpty() || entry == QLatin1String(kDesktopAppId) + QStringLiteral(".desktop"))
        return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    if (path.isEmpty())
        return {};
    return EditorCommand::DesktopExecArguments(EditorCommand::DesktopExecOf(path), file);
}

QString TextEditor::Open(const QString &file, int line) const
{
    return OpenWith(Command(), file, line);
}

QString TextEditor::OpenWith(const QString &command, const QString &file, int line)
{
    // The desktop's program gets no line number, since DesktopExecArguments takes only the file.
    QStringList arguments = command.isEmpty() ? DesktopTextProgram(file)
                                              : EditorCommand::Arguments(command, file, line);
    if (arguments.isEmpty())
        return QStringLiteral("No text editor found to open %1: choose one with \"Text Editor...\" "
                              "in the outline's menu")
            .arg(file);
    const QString program = arguments.takeFirst();
    // Success means only that the process started; what the editor then does with the file is not
    // seen here.
    if (!QProcess::startDetached(program, arguments, QFileInfo(file).absolutePath()))
        return QStringLiteral("Cannot start the text editor %1").arg(program);
    return {};
}
