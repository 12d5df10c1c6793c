#pragma once

#include <string>

namespace vl {

// Where Export writes: on Windows the fixed "c:\VL Theme Analysis.Txt"; elsewhere the file of
// that name in the user's home folder.
std::string ExportFilePath();
// The working folder handed to the opener with the export file.
std::string ExportFileFolder();

} // namespace vl
