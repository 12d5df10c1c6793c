#pragma once

#include <QUrl>

#include <functional>
#include <string>

// Hands a document to the desktop, which opens it in the program associated with its
// type; folder is the working folder where the mechanism takes one. Both are the bytes of
// their names, which need not be UTF-8. Returns false when the desktop has no program to take
// it.
using DocumentOpener = std::function<bool(const std::string &file, const std::string &folder)>;

bool OpenWithDesktop(const std::string &file, const std::string &folder);

// The local-file address of file: the bytes of its name, percent-encoded, never decoded as
// text on the way.
QUrl DocumentUrl(const std::string &file);
