/*
 * Reports the keywords found in a text as a bit mask. The constructor gives keyword k bit k and
 * enters it under its first byte. In uses that table for texts of up to 256 bytes and a search per
 * keyword beyond; Mask tells a caller which bit to test.
 */
#include "core/text/KeywordScan.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace vl {

namespace {

// Past this length the bytes are no longer looked at one by one: a search per keyword,
// which skips through the text in wide steps, is faster.
constexpr std::size_t kLongestScanned = 256;

} // namespace

KeywordScan::KeywordScan(std::vector<std::string_view> keywords)
{
    // A table cell is an unsigned char with one bit per keyword, so a ninth would not fit.
    if (keywords.size() > 8)
        throw std::logic_error("KeywordScan takes at most eight keywords");
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        keywords_.emplace_back(keywords[k]);
        const auto bit = static_cast<unsigned char>(1u << k);
        all_ |= bit;
        if (keywords[k].empty())
            empty_ |= bit;
        else
            startingWith_[static_cast<unsigned char>(keywords[k].front())] |= bit;
    }
}

unsigned KeywordScan::In(std::string_view text) const
{
    unsigned found = empty_;
    if (text.size() > kLongestScanned) {
        for (std::size_t k = 0; k < keywords_.size(); ++k) {
            if (text.find(keywords_[k]) != std::string_view::npos)
                found |= 1u << k;
        }
        return found;
    }
    for (std::size_t i = 0; i < text.size() && found != all_; ++i) {
        // Takes the keywords starting with this byte and not yet found, lowest bit first: with
        // open at 6 it tries keyword 1, then open becomes 4 and it tries keyword 2.
        for (unsigned open = startingWith_[static_cast<unsigned char>(text[i])] & ~found; open;
             open &= open - 1) {
            const auto k = static_cast<std::size_t>(std::countr_zero(open));
            if (text.substr(i).starts_with(keywords_[k]))
                found |= 1u << k;
        }
    }
    return found;
}

unsigned KeywordScan::Mask(std::string_view keyword) const
{
    // Of equal keywords, the first one's bit is returned.
    const auto at = std::find(keywords_.begin(), keywords_.end(), keyword);
    if (at == keywords_.end())
        throw std::logic_error("KeywordScan has no keyword " + std::string(keyword));
    return 1u << (at - keywords_.begin());
}

} // namespace vl
