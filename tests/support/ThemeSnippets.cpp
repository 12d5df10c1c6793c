/*
 * Joins one theme object from raw bytes, escaping nothing, so a comment of several lines must
 * bring its own inner line ends.
 */
#include "support/ThemeSnippets.h"

QByteArray ThemeObject(const QByteArray &name, const QByteArray &parent, const QByteArray &comment,
                       const QByteArray &imageFile)
{
    QByteArray object = "OBJECT\r\nOBJID " + name + "\r\nPARENTID " + parent + "\r\n";
    if (!comment.isEmpty())
        object += "COMMENTS\r\n" + comment + "\r\n!COMMENTS\r\n";
    if (!imageFile.isEmpty())
        object += "IMAGEFILE " + imageFile + "\r\n";
    return object + "!OBJECT\r\n";
}
