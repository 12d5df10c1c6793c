#pragma once

// Picture files for the window's tests (header only: the core's tests link no Qt Gui).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

// A plain picture of that size, encoded in the given format ("BMP", "ICO", "PNG").
inline QByteArray EncodedPicture(const QSize &size, const char *format = "BMP")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
