#pragma once

#include "app/desktop/AppSettings.h"

#include <QString>
#include <QStringList>

// The author's text editor, to open a theme at a line: the command of the settings file
// ("Editor/Command", with %f for the file and %l for the line), else the first installed of
// the desktop editors that take a line, else the desktop's program for plain text files
// (asked for by that type, so that a theme file never opens in this program). The program
// is started directly, never through a shell.
class TextEditor
{
public:
    explicit TextEditor(QString settingsPath = AppSettings::Path());

    // The editors tried in turn when the settings name none.
    static const QStringList &KnownCommands();
    // Those of them whose program is installed.
    static QStringList InstalledCommands();

    // The command of the settings file; empty when none is set.
    QString StoredCommand() const;
    // An empty command goes back to the editors tried in turn.
    void StoreCommand(const QString &command) const;
    // The stored command, else the first known one whose program is installed; else empty.
    QString Command() const;

    // Opens file at line (1-based); returns why it could not, or the empty text.
    QString Open(const QString &file, int line) const;
    // The same with the given command; an empty one is the desktop's program for text files.
    static QString OpenWith(const QString &command, const QString &file, int line);

private:
    // The program and arguments of the desktop's program for plain text files; empty when
    // there is none, or when it is this program.
    static QStringList DesktopTextProgram(const QString &file);

    QString settingsPath_;
};
