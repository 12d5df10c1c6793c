#pragma once

#include "CommandHost.h"
#include "TextList.h"

#include <string>

namespace vl {

// Position of the first line of themeList that contains "OBJID " + name anywhere, or -1.
// Pending window events are processed before each line is looked at.
int FindObjectLine(const TextList &themeList, CommandHost &host, const std::string &name);

} // namespace vl
