#pragma once

#include <QString>

#include <string>
#include <vector>

namespace vl {

// A file of a folder: its name as the system holds it, and as it is shown.
struct ListedFile
{
    std::string name;
    QString shownName; // see ReadableFileName
};

// The ordinary files of folder (links to them included, hidden ones not) whose shown names
// match the wildcard mask with letter case ignored, sorted by shown name with letter case
// ignored. A folder that cannot be read lists nothing.
std::vector<ListedFile> ListFolderFiles(const std::string &folder, const QString &mask);
// The sub-folders of folder (links to them included, hidden ones not), in the same order.
std::vector<ListedFile> ListSubFolders(const std::string &folder);

} // namespace vl
