#pragma once

#include <QString>

#include <string>
#include <string_view>

// File names are bytes, mostly UTF-8 but not always: names made on Windows often hold
// Windows-1252 bytes. These turn them into text and back.
namespace vl {

// For display: UTF-8 where the bytes are UTF-8, every other byte as its Windows-1252
// character. Also for texts that carry file names, such as error texts.
QString ReadableFileName(std::string_view bytes);

// For passing through text-only interfaces (a command-line parser): UTF-8 where the bytes are
// UTF-8, every other byte as a lone surrogate U+DC80 to U+DCFF, which no UTF-8 text holds.
// FileNameBytes gives back exactly the bytes.
QString LosslessFileNameText(std::string_view bytes);
std::string FileNameBytes(const QString &text);

} // namespace vl
