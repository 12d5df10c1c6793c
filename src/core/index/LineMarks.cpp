#include "core/index/LineMarks.h"

#include "core/text/TextFunctions.h"

#include <algorithm>
#include <stdexcept>

namespace vl {

LineMarks::LineMarks(const TextList &lines, std::vector<std::string_view> keywords,
                     MemoryAccount *account)
    : keywords_(std::move(keywords)),
      marks_(static_cast<size_t>(lines.Count()), 0, Budgeted<unsigned char>(account))
{
    if (keywords_.size() > 8)
        throw std::logic_error("LineMarks takes at most eight keywords");
    const auto &all = lines.Views();
    for (size_t i = 0; i < all.size(); ++i) {
        unsigned char marks = 0;
        for (size_t k = 0; k < keywords_.size(); ++k) {
            if (Contains(all[i], keywords_[k]))
                marks |= static_cast<unsigned char>(1u << k);
        }
        marks_[i] = marks;
    }
}

unsigned LineMarks::Mask(std::string_view keyword) const
{
    const auto at = std::find(keywords_.begin(), keywords_.end(), keyword);
    if (at == keywords_.end())
        throw std::logic_error("LineMarks has no keyword " + std::string(keyword));
    return 1u << (at - keywords_.begin());
}

} // namespace vl
