/*
 * Records what a picture file was and decodes it to a thumbnail, handing back failures as values:
 * an empty stamp, a false or a problem text. DecodeThumbnail takes its stamp through StampOf,
 * while OpenPlainPictureFile checks with stat calls of its own.
 */
#include "app/ThumbnailDecoder.h"

#include "app/PictureLoader.h"

#include "core/text/FileNameText.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileStamp StampFrom(const struct stat &info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    // Widened before the multiplication: 2 s and 5 ns give 2000000005, beyond 32 bits.
    stamp.mtimeNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp StampOf(const std::string &path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return StampFrom(info);
}

bool OpenPlainPictureFile(QFile &file, const std::string &path)
{
    struct stat info = {};
    // Checked by name first, so that a pipe or device already there is refused without being
    // opened.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // O_NONBLOCK: should a pipe have taken the file's place since, the open does not wait
    // for a writer; the check on the descriptor then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

DecodedThumbnail DecodeThumbnail(const QString &shownPath, const std::string &filePath,
                                 const QSize &box)
{
    DecodedThumbnail result;
    // Taken before the load: a file replaced meanwhile then differs from a later stamp.
    result.stamp = StampOf(filePath);
    try {
        result.image = PictureLoader::LoadFitted(shownPath, filePath, box);
    } catch (const EPictureError &error) {
        result.problem = vl::ReadableFileName(error.what());
    }
    return result;
}
