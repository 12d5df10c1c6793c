#include "app/lsp/protocol/LanguageServerOptions.h"

#include <algorithm>

namespace vl::lsp {

std::size_t LanguageServerOptions::LargestMessage() const
{
    // However large the budget: no editor sends a theme of a gigabyte in one message.
    constexpr std::size_t kLargest = std::size_t(1) << 30;
    return std::min(memoryBudget, kLargest);
}

} // namespace vl::lsp
