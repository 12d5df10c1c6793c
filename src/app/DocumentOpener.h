#pragma once

#include <QString>

#include <functional>

// Hands a document to the desktop, which opens it in the program associated with its
// type; folder is the working folder where the mechanism takes one. The result is not
// used.
using DocumentOpener = std::function<void(const QString &file, const QString &folder)>;

void OpenWithDesktop(const QString &file, const QString &folder);
