#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// How a picture named by a theme was found on disk.
enum class PictureFound
{
    AsWritten,    // the path exists exactly as the theme writes it
    ByResolution, // found only by ignoring letter case or by reading a name as Windows-1252
    Not           // no file answers to the name
};

struct PictureLocation
{
    // The theme folder, a separator and the name with its backslashes as separators, as bytes.
    std::string written;
    // The path found; the written one when none was.
    std::string path;
    PictureFound found = PictureFound::Not;
};

// Finds the files that pictures of a theme name. Themes are made on Windows, where file
// names ignore letter case and are Windows-1252 text; unpacked here they keep the names the
// archive gave them. A path that does not exist as written is resolved one component at a
// time against the entries of the folder reached so far: the exact entry, else the name as
// Windows-1252 text in UTF-8 when its bytes are not UTF-8, else an entry equal when letter
// case is ignored (ASCII and the Windows-1252 letters), the first in code-point order among
// several. Folder listings are kept for the resolver's life: make a new one when the disk
// may have changed.
class PicturePathResolver
{
public:
    // How a path as written is looked for.
    enum class Lookup
    {
        Stat,    // on disk each time: a file added meanwhile is found
        Listings // in the folder's listing first: a name it lacks (in any case) costs no stat
    };

    explicit PicturePathResolver(Lookup lookup = Lookup::Stat) : lookup_(lookup) {}

    PictureLocation Locate(const std::string &themeDir, const std::string &fileName);

private:
    struct Entry
    {
        std::string name;
        bool folder;
        bool exists; // false for a link to nothing, which is listed but never matched
    };
    // A folder's entries by their letter-case-free key, each list in code-point order.
    using FolderIndex = std::map<std::string, std::vector<Entry>>;
    struct Folder
    {
        FolderIndex index;
        bool listed = false; // the whole folder was read
    };

    const Folder &FolderAt(const std::string &folder);
    bool Exists(const std::string &path, bool wantFolder);
    // Whether folder's listing shows that nothing there answers to path's last component.
    bool ListedAsMissing(const std::string &path);
    // The entry of folder that component names, or empty when none does. knownMissing:
    // the component itself is known not to exist.
    std::string MatchComponent(const std::string &folder, const std::string &component,
                               bool wantFolder, bool knownMissing);

    Lookup lookup_;
    std::map<std::string, Folder> folders_;
};

// The path a picture fileName names in themeDir as written: the folder, a separator and the
// name with its backslashes as separators.
std::string WrittenPicturePath(const std::string &themeDir, std::string_view fileName);

// The key under which two names equal when letter case is ignored: the name read as UTF-8,
// or as Windows-1252 when it is not UTF-8, with the Windows-1252 letters in lower case.
std::string CaseFreeKey(std::string_view name);

} // namespace vl
