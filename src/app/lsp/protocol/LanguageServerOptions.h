#pragma once

#include <QString>

#include <chrono>
#include <cstddef>

namespace vl::lsp {

struct LanguageServerOptions
{
    // Where the log goes (--log FILE, appended to); empty: standard error.
    QString logFile;
    // The memory budget (--max-memory), in bytes.
    std::size_t memoryBudget = std::size_t(1) << 30;
    // How long typing must pause before a document is analysed.
    std::chrono::milliseconds pause{150};

    // The largest message read: the budget, and never more than 1 GB.
    std::size_t LargestMessage() const;
    // The largest theme text analysed: half the largest message, so that the analysis has as
    // much again for its outline. A larger document gets one diagnostic saying so.
    std::size_t LargestDocument() const { return LargestMessage() / 2; }
};

} // namespace vl::lsp
