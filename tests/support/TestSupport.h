#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Folder of the test fixtures in the source tree.
inline QString fixturePath(const QString &relative)
{
    return QStringLiteral(VL_FIXTURE_DIR "/") + relative;
}

// The bytes of a file; "<missing>" when it cannot be read.
QByteArray ReadFileBytes(const QString &path);
QByteArray ReadFileBytes(const std::string &path);
// Writes bytes to path, creating its folder first; a failure fails the running test.
void WriteFileBytes(const QString &path, const QByteArray &bytes);
