/*
 * Tests paths against the file system and rewrites them as plain bytes. The tests go through stat
 * and so follow links; a path that cannot be looked up gives false. The rest only cut and join
 * strings, except that AbsolutePath asks for the working folder and hands it to JoinPath.
 */
#include "core/text/BytePaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vl {

bool IsRegularFile(const std::string &path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string &path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSameFile(const std::string &first, const std::string &second)
{
    struct stat a = {};
    struct stat b = {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FolderOfPath(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string &folder, const std::string &name)
{
    // An empty folder adds no separator, since "/name" would point into the root instead.
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::string AbsolutePath(const std::string &path)
{
    if (path.starts_with('/'))
        return path;
    std::vector<char> buffer(4096);
    // ERANGE means the buffer is too short, so it doubles and asks again; after any other failure
    // the path comes back still relative.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return path;
        buffer.resize(buffer.size() * 2);
    }
    return JoinPath(buffer.data(), path);
}

std::string CleanPath(std::string_view path)
{
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // A ".." with nothing to take is kept in a relative path and dropped at the root:
        // "a/../../b" gives "../b", "/../b" gives "/b".
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string clean = absolute ? "/" : "";
    for (const std::string_view part : parts) {
        if (!clean.empty() && clean.back() != '/')
            clean += '/';
        clean += part;
    }
    // "a/.." leaves nothing and becomes "."; an empty path stays empty.
    return clean.empty() && !path.empty() ? "." : clean;
}

} // namespace vl
