#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// Which of up to eight keywords a text contains (case-sensitive, anywhere in it), found in
// one pass over a short text: each byte is looked up in a table of the keywords that begin
// with it, so that a line costs its length rather than a search per keyword.
class KeywordScan
{
public:
    explicit KeywordScan(std::vector<std::string_view> keywords);

    // Bit k is set when text contains the k-th keyword.
    unsigned In(std::string_view text) const;
    // The bit of keyword, one of those given.
    unsigned Mask(std::string_view keyword) const;

private:
    std::vector<std::string> keywords_;
    std::array<unsigned char, 256> startingWith_{}; // by byte, the keywords starting with it
    unsigned all_ = 0;
    unsigned empty_ = 0; // an empty keyword is in every text
};

} // namespace vl
