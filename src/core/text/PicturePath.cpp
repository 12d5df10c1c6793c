/*
 * Finds the file on disk that a picture name means, although its separators, letter case or
 * encoding may differ from the disk's. Locate tries the name as written, then walks it component
 * by component from the theme folder, and MatchComponent picks the entry for each step. Folder
 * listings, indexed by CaseFreeKey, are read by FolderAt once and kept in folders_, so a later
 * change on the disk does not show in a listing already read. With Lookup::Listings they also
 * spare a stat for names they show to be missing.
 */
#include "core/text/PicturePath.h"

#include "core/text/Windows1252.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace vl {

namespace {

namespace fs = std::filesystem;

constexpr char kSeparator = '/';

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(std::string_view bytes)
{
    if (IsAscii(bytes))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The text itself is not needed, but turning the result into a QString is what runs the
    // decoder; before that hasError has nothing to report.
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

QString ReadName(std::string_view bytes)
{
    // Both encodings of a name read as the same text, so the single byte E9 and the UTF-8 bytes C3
    // A9 end up with one key.
    if (IsUtf8(bytes))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return DecodeWindows1252(bytes);
}

// The letters that have a case partner in Windows-1252: Latin-1 and four more.
bool IsWindows1252Letter(char16_t code)
{
    return code < 0x100 || code == 0x160 || code == 0x152 || code == 0x17D || code == 0x178;
}

fs::path PathOf(const std::string &bytes)
{
    return fs::path(bytes);
}

// One stat, without taking the path apart first: it is asked once per picture.
bool StatExists(const std::string &path, bool wantFolder)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return false;
    return !wantFolder || S_ISDIR(status.st_mode);
}

std::string Joined(const std::string &folder, const std::string &name)
{
    return folder + kSeparator + name;
}

std::vector<std::string> Components(const std::string &fileName)
{
    // Starts with one component, so there is always a back() to add to; two separators in a row
    // give an empty component.
    std::vector<std::string> components(1);
    for (const char c : fileName) {
        if (c == '\\' || c == kSeparator)
            components.emplace_back();
        else
            components.back().push_back(c);
    }
    return components;
}

} // namespace

// The key under which names differing only in case or encoding meet. Beyond ASCII only the
// Windows-1252 letters are lowered: "É" and "é" share a key, while Cyrillic capitals and small
// letters stay apart.
std::string CaseFreeKey(std::string_view name)
{
    // Most picture names are plain ASCII: the same key without a trip through UTF-16.
    if (IsAscii(name)) {
        std::string key(name);
        for (char &c : key) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return key;
    }
    QString text = ReadName(name);
    for (QChar &c : text) {
        if (IsWindows1252Letter(c.unicode()))
            c = c.toLower();
    }
    return text.toStdString();
}

std::string WrittenPicturePath(const std::string &themeDir, std::string_view fileName)
{
    std::string written;
    // Separators are swapped one for one, so the length is exactly this sum; Locate counts on it
    // when it compares lengths. "t" and "Pics\a.png" give "t/Pics/a.png".
    written.reserve(themeDir.size() + 1 + fileName.size());
    written += themeDir;
    written += kSeparator;
    for (const char c : fileName)
        written += c == '\\' ? kSeparator : c;
    return written;
}

PictureLocation PicturePathResolver::Locate(const std::string &themeDir,
                                            const std::string &fileName)
{
    PictureLocation location;
    const std::vector<std::string> components = Components(fileName);
    location.written = WrittenPicturePath(themeDir, fileName);
    location.path = location.written;
    if (Exists(location.written, false)) {
        location.found = PictureFound::AsWritten;
        return location;
    }
    // Until the walk succeeds, location.path keeps the written form, which is what the caller gets
    // when a component has no match.
    std::string reached = themeDir;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string &component = components[i];
        // Empty components and the folder's own links are steps, not names to look up.
        if (component.empty() || component == "." || component == "..") {
            // Empty components are joined too, which keeps doubled separators and so lets reached
            // still be compared with the written path.
            reached = Joined(reached, component);
            continue;
        }
        // The whole path as written is known to be missing.
        const bool last = i + 1 == components.size();
        // True when reached plus this component spells the written path again, so a second look is
        // spared. For "t/Pics/a.png" that holds if the folder was found as "Pics"; if it was found
        // as "pics", the prefix differs and the file must be looked for there.
        const bool writtenSoFar =
            last && reached.size() + 1 + component.size() == location.written.size() &&
            location.written.compare(0, reached.size(), reached) == 0;
        const std::string entry = MatchComponent(reached, component, !last, writtenSoFar);
        if (entry.empty())
            return location;
        reached = Joined(reached, entry);
    }
    location.path = reached;
    location.found = PictureFound::ByResolution;
    return location;
}

std::string PicturePathResolver::MatchComponent(const std::string &folder,
                                                const std::string &component, bool wantFolder,
                                                bool knownMissing)
{
    if (!knownMissing && Exists(Joined(folder, component), wantFolder))
        return component;
    // A name in Windows-1252 bytes may have been stored on the disk as UTF-8, so that spelling is
    // tried before the listing.
    if (!IsUtf8(component)) {
        const std::string asUtf8 = DecodeWindows1252(component).toStdString();
        if (Exists(Joined(folder, asUtf8), wantFolder))
            return asUtf8;
    }
    const FolderIndex &index = FolderAt(folder).index;
    const auto twins = index.find(CaseFreeKey(component));
    if (twins == index.end())
        return {};
    // Twins are in byte order, so "A.png" wins over "a.png" whatever order the system lists them
    // in. Links to nothing are passed over, and so are plain files where a folder is needed to go
    // on.
    for (const Entry &entry : twins->second) {
        if (entry.exists && (entry.folder || !wantFolder))
            return entry.name;
    }
    return {};
}

bool PicturePathResolver::Exists(const std::string &path, bool wantFolder)
{
    // A listing can only rule a path out; when it does not, stat still decides.
    if (lookup_ == Lookup::Listings && ListedAsMissing(path))
        return false;
    return StatExists(path, wantFolder);
}

bool PicturePathResolver::ListedAsMissing(const std::string &path)
{
    const size_t slash = path.rfind(kSeparator);
    // Without a folder part, or directly in the root, the listing is not consulted and the answer
    // is left to stat.
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string_view name = std::string_view(path).substr(slash + 1);
    // The folder's own links are never listed.
    if (name.empty() || name == "." || name == "..")
        return false;
    const Folder &folder = FolderAt(path.substr(0, slash));
    // A name found in another case may still be this one on a disk that ignores case.
    return folder.listed && folder.index.count(CaseFreeKey(name)) == 0;
}

const PicturePathResolver::Folder &PicturePathResolver::FolderAt(const std::string &path)
{
    const auto known = folders_.find(path);
    if (known != folders_.end())
        return known->second;
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(PathOf(path), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        // The listing knows each entry's type; only symbolic links cost a look at their target.
        std::error_code typeError;
        // A link to nothing stays in the listing with exists false: its name counts as listed, but
        // MatchComponent does not choose it.
        const bool exists = it->exists(typeError) && !typeError;
        const bool folder = exists && it->is_directory(typeError);
        entries.push_back({it->path().filename().string(), folder, exists});
    }
    // Code-point order of UTF-8 names is their byte order.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    Folder folder;
    // After an error the listing may be empty or cut short, so a name absent from it proves
    // nothing; ListedAsMissing checks this flag first.
    folder.listed = !error;
    for (Entry &entry : entries) {
        std::string key = CaseFreeKey(entry.name);
        folder.index[std::move(key)].push_back(std::move(entry));
    }
    // Folders that could not be read are kept as well, so they are not tried again for each
    // picture.
    return folders_.emplace(path, std::move(folder)).first->second;
}

} // namespace vl
