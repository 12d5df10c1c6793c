#pragma once

#include <QString>

#include <functional>

// Hands a document to the desktop, which opens it in the program associated with its
// type; folder is the working folder where the mechanism takes one. Returns false when the
// desktop has no program to take it.
using DocumentOpener = std::function<bool(const QString &file, const QString &folder)>;

bool OpenWithDesktop(const QString &file, const QString &folder);
