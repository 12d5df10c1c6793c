/*
 * Puts the offending index into the message: 7 gives "List index out of bounds (7)".
 */
#include "core/AnalysisErrors.h"

namespace vl {

EListError::EListError(int index)
    : EAnalysisError("List index out of bounds (" + std::to_string(index) + ")")
{
}

} // namespace vl
