#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Folder of the test fixtures in the source tree.
inline QString fixturePath(const QString &relative)
{
    return QStringLiteral(VL_FIXTURE_DIR "/") + relative;
}

// The bytes of a file; "<missing>" when it cannot be read. A std::string path is the bytes of
// the file's name, which need not be UTF-8.
QByteArray ReadFileBytes(const QString &path);
QByteArray ReadFileBytes(const std::string &path);
// Writes bytes to path, creating its folder first; a failure fails the running test.
void WriteFileBytes(const QString &path, const QByteArray &bytes);
// Writes bytes to the file of that name's bytes, in an existing folder.
void WriteFileBytes(const std::string &path, const QByteArray &bytes);

// A character device made in folder, a copy of the system's device of that minor number
// (3 discards what is written, 7 is always full); empty when devices cannot be made here.
QString MakeCharacterDevice(const QString &folder, const QString &name, unsigned minor);
// A device whose writes fail with "No space left on device": one made in folder when the
// system lets us, else the system's own, which nobody who cannot make devices can replace.
QString FullDevice(const QString &folder);
