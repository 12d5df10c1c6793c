#include "core/text/FolderFiles.h"

#include "core/text/FileNameText.h"

#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace vl {

namespace {

bool IsOrdinaryFile(DIR *folder, const dirent &entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // A link counts by what it leads to.
    struct stat info = {};
    return ::fstatat(::dirfd(folder), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

struct FolderCloser
{
    void operator()(DIR *folder) const { ::closedir(folder); }
};

} // namespace

std::vector<ListedFile> ListFolderFiles(const std::string &folder, const QString &mask)
{
    std::vector<ListedFile> files;
    const std::unique_ptr<DIR, FolderCloser> entries(::opendir(folder.c_str()));
    if (!entries)
        return files;
    const QRegularExpression pattern = QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
    // Sorted by a key made once per name, not once per comparison.
    std::vector<std::pair<QString, ListedFile>> sorted;
    while (const dirent *entry = ::readdir(entries.get())) {
        if (entry->d_name[0] == '.' || !IsOrdinaryFile(entries.get(), *entry))
            continue;
        ListedFile file{entry->d_name, ReadableFileName(entry->d_name)};
        if (pattern.match(file.shownName).hasMatch())
            sorted.emplace_back(file.shownName.toCaseFolded(), std::move(file));
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    files.reserve(sorted.size());
    for (auto &entry : sorted)
        files.push_back(std::move(entry.second));
    return files;
}

} // namespace vl
