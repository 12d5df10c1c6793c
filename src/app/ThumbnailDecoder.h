#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>

class QFile;

// What a picture file was when it was read: a file saved in place changes its size or
// time, one saved by rename its inode.
struct FileStamp
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;

    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file at path (bytes), following symlinks.
FileStamp StampOf(const std::string &path);

// Opens path (bytes) for reading if it is a plain file. A pipe, a device, a folder or a
// symlink to one is refused at once: the open never waits for a writer, and the check is
// made again on the open descriptor, so a pipe put in place meanwhile is refused too.
bool OpenPlainPictureFile(QFile &file, const std::string &path);

struct DecodedThumbnail
{
    QImage image;    // null when the picture cannot be shown
    QString problem; // why, as the preview would say it
    FileStamp stamp; // of the file before it was read
};

// Reads the picture at filePath (bytes) and scales it down to fit box, its aspect kept.
// shownPath names it in the texts. Safe on any thread; touches no widget.
DecodedThumbnail DecodeThumbnail(const QString &shownPath, const std::string &filePath,
                                 const QSize &box);
