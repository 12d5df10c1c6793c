#pragma once

#include <QString>

#include <string>

// The file named by an image entry of the outline ("IMAGEFILE", one separator, the name).
namespace vl {

// The entry's text from its 11th character on.
std::string ImageFileName(const std::string &entryText);
// The theme folder and the file name joined; backslashes in the name are folder
// separators.
QString ImagePath(const std::string &themeDir, const std::string &fileName);
// Whether path names a picture of a kind the window shows (by its last extension), and
// so may be handed to the desktop: anything else could start a program.
bool IsPictureFile(const QString &path);

} // namespace vl
