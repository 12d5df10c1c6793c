#pragma once

#include <QString>
#include <QStringList>

// The command lines that start a text editor on a file, turned into a program and its
// arguments. Nothing here is ever handed to a shell: a file name with blanks, quotes or ";"
// stays one argument and cannot run anything.
namespace EditorCommand {

// A command of the settings file, such as "kate --line %l %f": split into words as a shell
// would (blanks separate, double quotes group, a backslash escapes the next character), then
// "%f" in every word becomes the file and "%l" the line. Without "%f" the file is appended.
QStringList Arguments(const QString &command, const QString &file, int line);

// The Exec line of a desktop entry: split by the desktop entry quoting rules, "%f", "%F",
// "%u" and "%U" give the file, "%%" a percent sign, other field codes are dropped. Without
// a file code the file is appended.
QStringList DesktopExecArguments(const QString &exec, const QString &file);

// The Exec value of a desktop entry file's [Desktop Entry] group; empty when it has none.
QString DesktopExecOf(const QString &desktopFilePath);

} // namespace EditorCommand
