#pragma once

#include <QString>

#include <string>

// Theme texts are 8-bit Windows-1252 bytes; the window shows and edits them as Unicode.
namespace vl {

QString DecodeCp1252(const std::string &bytes);
// Characters without a Windows-1252 code become "?".
std::string EncodeCp1252(const QString &text);

} // namespace vl
