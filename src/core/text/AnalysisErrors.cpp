/*
 * Composes the list error's text, and keeps an output error's reason beside its full text.
 */
#include "core/text/AnalysisErrors.h"

namespace vl {

EListError::EListError(int index)
    : EAnalysisError("List index out of bounds (" + std::to_string(index) + ")")
{
}

EOutputError::EOutputError(const std::string &text, std::string reason)
    : EFileError(text), reason_(std::move(reason))
{
}

} // namespace vl
