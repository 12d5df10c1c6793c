#pragma once

#include "core/text/PicturePath.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The file named by an image entry of the outline ("IMAGEFILE", one separator, the name),
// and which entries the preview and the editing act on.
namespace vl {

// The entry's text from its 11th character on.
std::string ImageFileName(std::string_view entryText);
// The theme folder and the file name joined; backslashes in the name are folder
// separators. This is the path the preview's error texts name.
QString ImagePath(const std::string &themeDir, const std::string &fileName);
// The extensions of the picture kinds the window knows (letter case ignored): "bmp",
// "ico", "wmf", "emf".
bool IsPictureExtension(const QString &extension);
// Whether path names a picture of a kind the window shows (by its last extension), and
// so may be handed to the desktop: anything else could start a program.
bool IsPictureFile(const QString &path);

// The file name a selected node previews: only a text containing "IMAGEFILE" whose file
// name contains "bmp" (letter case minded) is previewed.
std::optional<std::string> PreviewedFileName(std::string_view nodeText);
// The file name a right press opens: any text containing "bmp" anywhere.
std::optional<std::string> EditedFileName(std::string_view nodeText);

// A picture file as the preview and the editing use it: the path the texts name and the
// path, resolved, that is read or handed over.
struct PictureFile
{
    QString shownPath;
    std::string path;
    PictureFound found = PictureFound::Not;
};
PictureFile LocatePicture(PicturePathResolver &resolver, const std::string &themeDir,
                          const std::string &fileName);
// The same with a resolver of its own, for one look at the disk as it is now.
PictureFile LocatePicture(const std::string &themeDir, const std::string &fileName);

} // namespace vl
