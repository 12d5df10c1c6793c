/*
 * Cuts, trims and searches 8-bit texts by byte. The copying functions call their view twins, so
 * the limits are decided in one place; a view is good only as long as the text behind it.
 */
#include "core/text/TextFunctions.h"

namespace vl {

namespace {

bool IsBlankOrControl(char c)
{
    // Without the cast, a platform with signed char would take codes from 128 up for blanks.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string LeftText(std::string_view s, long long n)
{
    return std::string(LeftTextView(s, n));
}

std::string_view LeftTextView(std::string_view s, long long n)
{
    if (n <= 0)
        return {};
    return s.substr(0, static_cast<size_t>(n));
}

std::string_view RightTextView(std::string_view s, long long n)
{
    if (n <= 0)
        return {};
    // Leaves n below the length, so the subtraction that follows cannot wrap.
    if (static_cast<unsigned long long>(n) >= s.size())
        return s;
    return s.substr(s.size() - static_cast<size_t>(n));
}

std::string RightText(std::string_view s, long long n)
{
    return std::string(RightTextView(s, n));
}

std::string_view TrimmedView(std::string_view s)
{
    size_t first = 0;
    while (first < s.size() && IsBlankOrControl(s[first]))
        ++first;
    size_t last = s.size();
    while (last > first && IsBlankOrControl(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

std::string Trimmed(std::string_view s)
{
    return std::string(TrimmedView(s));
}

int Pos(std::string_view what, std::string_view s)
{
    const size_t at = s.find(what);
    // Pos("b", "abc") finds offset 1 and gives 2; an empty what gives 1.
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string_view FromCharView(std::string_view s, long long k)
{
    // A k below 1 counts as 1.
    const size_t start = k <= 1 ? 0 : static_cast<size_t>(k - 1);
    if (start >= s.size())
        return {};
    return s.substr(start);
}

std::string FromChar(std::string_view s, long long k)
{
    return std::string(FromCharView(s, k));
}

} // namespace vl
