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

// Whether an entry is of the kind given (S_IFREG, S_IFDIR); a link counts by what it leads to.
bool IsOfKind(DIR *folder, const dirent &entry, mode_t kind)
{
    const unsigned char type = kind == S_IFDIR ? DT_DIR : DT_REG;
    if (entry.d_type == type)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info = {};
    return ::fstatat(::dirfd(folder), entry.d_name, &info, 0) == 0 &&
           (info.st_mode & S_IFMT) == kind;
}

struct FolderCloser
{
    void operator()(DIR *folder) const { ::closedir(folder); }
};

} // namespace

namespace {

// The entries of folder of the given kind whose shown names match pattern (any, when it is
// null), sorted by shown name with letter case ignored, then by bytes.
std::vector<ListedFile> ListEntries(const std::string &folder, mode_t kind,
                                    const QRegularExpression *pattern)
{
    std::vector<ListedFile> files;
    const std::unique_ptr<DIR, FolderCloser> entries(::opendir(folder.c_str()));
    if (!entries)
        return files;
    // Sorted by a key made once per name, not once per comparison.
    std::vector<std::pair<QString, ListedFile>> sorted;
    while (const dirent *entry = ::readdir(entries.get())) {
        if (entry->d_name[0] == '.' || !IsOfKind(entries.get(), *entry, kind))
            continue;
        ListedFile file{entry->d_name, ReadableFileName(entry->d_name)};
        if (pattern == nullptr || pattern->match(file.shownName).hasMatch())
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

} // namespace

std::vector<ListedFile> ListFolderFiles(const std::string &folder, const QString &mask)
{
    const QRegularExpression pattern = QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
    return ListEntries(folder, S_IFREG, &pattern);
}

std::vector<ListedFile> ListSubFolders(const std::string &folder)
{
    return ListEntries(folder, S_IFDIR, nullptr);
}

} // namespace vl
