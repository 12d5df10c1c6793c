#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"

#include <string>
#include <string_view>

namespace vl {

// Turns the parent lines of ParentLines into the object hierarchy under the root of
// ObjectOutline: the top-level objects first, then one level pass after another. The passes end
// by the stop rule, or after a pass that found no node on its level (no deeper level can be
// reached then). Fails with EOutlineLimit when the tree outgrows its node limit.
void BuildObjectTree(ThemeWorkspace &workspace, CommandHost &host);

// How the builder reads a parent line.
// Whether it names a top-level object (it ends in "t  0").
bool NamesTopLevelObject(std::string_view parentLine);
// A top-level object's node text: the text before the first " h", trimmed.
std::string TopLevelNodeText(std::string_view parentLine);
// Any other object's node text: the line up to and including the blank before " has".
std::string ChildNodeText(std::string_view parentLine);
// The parent identifier: what follows the first "t  "; without one, the line minus its
// first two characters.
std::string_view ParentIdentifier(std::string_view parentLine);

} // namespace vl
