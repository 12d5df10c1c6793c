/*
 * Reads and writes whole files for tests and makes character devices. The std::string overloads
 * hand the path's bytes straight to the system, so names that QString could not carry work too.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    // The marker lets a comparison tell a file that cannot be opened from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray ReadFileBytes(const std::string &path)
{
    QFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Once opened this way, the QFile owns the descriptor and closes it.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("<missing>");
    return file.readAll();
}

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed check fails the running test but returns only from this helper, so the caller goes
    // on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

void WriteFileBytes(const std::string &path, const QByteArray &bytes)
{
    QFile file;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle),
             path.c_str());
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns an empty string when the device cannot be made, for example without the needed
// privilege.
QString MakeCharacterDevice(const QString &folder, const QString &name, unsigned minor)
{
    const QString path = QDir(folder).filePath(name);
    const bool made =
        ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    return made ? path : QString();
}

QString FullDevice(const QString &folder)
{
    const QString made = MakeCharacterDevice(folder, QStringLiteral("full"), 7);
    return made.isEmpty() ? QStringLiteral("/dev/full") : made;
}
