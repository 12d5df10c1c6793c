#pragma once

#include <QByteArray>

// One object of a theme file as the file holds it, lines ended by CR LF: "OBJECT", "OBJID"
// and the name, "PARENTID" and the parent ("0" for none), a comment block when a comment is
// given, an "IMAGEFILE" line when an image file is given, "!OBJECT".
QByteArray ThemeObject(const QByteArray &name, const QByteArray &parent,
                       const QByteArray &comment = {}, const QByteArray &imageFile = {});
