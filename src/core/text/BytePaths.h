#pragma once

#include <string>
#include <string_view>

// File names are bytes: they reach the system exactly as they were typed or listed, never
// decoded to text and encoded again on the way, so a name that is not UTF-8 still opens.
namespace vl {

// Whether path names a regular file, a link to one included.
bool IsRegularFile(const std::string &path);
// Whether path names a folder, a link to one included.
bool IsFolder(const std::string &path);
// Whether both paths name one existing file (same device and inode), whatever the links or
// spellings on the way.
bool IsSameFile(const std::string &first, const std::string &second);
// The folder part of path: "." for a bare name, "/" for a name in the root.
std::string FolderOfPath(const std::string &path);
// The last component of path.
std::string NameOfPath(const std::string &path);
// folder and name joined by one separator.
std::string JoinPath(const std::string &folder, const std::string &name);
// path, made absolute against the working folder when it is relative; links stay unresolved.
std::string AbsolutePath(const std::string &path);
// path without empty, "." and ".." components (a ".." takes the one before it, as the name
// reads, links left aside) and without a closing separator, but for the root.
std::string CleanPath(std::string_view path);

} // namespace vl
