#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"

namespace vl {

// Turns the parent lines of ParentLines into the object hierarchy under the root of
// ObjectOutline: the top-level objects first, then one level pass after another. The passes end
// by the stop rule, or after a pass that found no node on its level (no deeper level can be
// reached then). Fails with EOutlineLimit when the tree outgrows its node limit.
void BuildObjectTree(ThemeWorkspace &workspace, CommandHost &host);

} // namespace vl
