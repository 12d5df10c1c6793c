#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Marks a folder immutable, so that not even the superuser can create a file in it; the
// mark goes when this goes.
class ImmutableFolder
{
public:
    explicit ImmutableFolder(const QString &path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY))
    {
        set_ = fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0 &&
               Change(flags_ | FS_IMMUTABLE_FL);
    }
    ImmutableFolder(const ImmutableFolder &) = delete;
    ImmutableFolder &operator=(const ImmutableFolder &) = delete;
    ~ImmutableFolder()
    {
        if (set_)
            Change(flags_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool IsSet() const { return set_; }

private:
    bool Change(int flags) { return ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0; }
    int fd_;
    int flags_ = 0;
    bool set_ = false;
};
