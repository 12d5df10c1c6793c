#pragma once

#include "core/text/MemoryAccount.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vl {

// The positions of texts, ordered by the texts' bytes (equal texts in any order). The texts
// are sorted through copies of at most mostCopied bytes together (the texts may overlap,
// and a copy of each would then be far larger than what they view). What it holds while it
// sorts, and the order, are charged to account, when there is one.
BudgetedVector<std::uint32_t> AscendingOrder(const std::vector<std::string_view> &texts,
                                             MemoryAccount *account = nullptr,
                                             std::size_t mostCopied = SIZE_MAX);

} // namespace vl
