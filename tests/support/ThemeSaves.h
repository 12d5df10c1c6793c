#pragma once

// Saves of a theme file as text editors make them (header only: for the window's tests).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <cstdio>

// Opens the file, truncates it and writes the bytes: the same file, new contents.
inline bool SaveInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Writes the bytes to a new file beside it, then renames that over the old one.
inline bool SaveByRename(const QString &path, const QByteArray &bytes)
{
    const QString fresh = path + QStringLiteral(".new");
    return SaveInPlace(fresh, bytes) && std::rename(QFile::encodeName(fresh).constData(),
                                                    QFile::encodeName(path).constData()) == 0;
}

// Empties the file, lets pauseMs pass with the events going on, then writes the bytes.
inline bool TruncateThenWrite(const QString &path, const QByteArray &bytes, int pauseMs)
{
    if (!SaveInPlace(path, QByteArray()))
        return false;
    QTest::qWait(pauseMs);
    return SaveInPlace(path, bytes);
}
