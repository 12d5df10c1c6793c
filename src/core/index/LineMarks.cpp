/*
 * Scans each line once at construction and keeps its keyword bits in one byte; Mask asks the same
 * scanner, so its bits match the stored ones.
 */
#include "core/index/LineMarks.h"

namespace vl {

LineMarks::LineMarks(const TextList &lines, std::vector<std::string_view> keywords,
                     MemoryAccount *account)
    : scan_(std::move(keywords)),
      marks_(static_cast<size_t>(lines.Count()), 0, Budgeted<unsigned char>(account))
{
    const auto &all = lines.Views();
    for (size_t i = 0; i < all.size(); ++i)
        marks_[i] = static_cast<unsigned char>(scan_.In(all[i]));
}

unsigned LineMarks::Mask(std::string_view keyword) const
{
    return scan_.Mask(keyword);
}

} // namespace vl
