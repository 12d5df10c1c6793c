#pragma once

#include <string>
#include <string_view>

// Text helpers on 8-bit texts. Positions are 1-based; 0 means "not found".
namespace vl {

// The first n characters of s; all of s when n >= its length; empty when n <= 0.
std::string LeftText(std::string_view s, long long n);
// The same, as a view into s.
std::string_view LeftTextView(std::string_view s, long long n);
// The last n characters of s, with the same two limits.
std::string RightText(std::string_view s, long long n);
// The same, as a view into s.
std::string_view RightTextView(std::string_view s, long long n);
// s without every leading and trailing character of code 0 to 32.
std::string Trimmed(std::string_view s);
// The same, as a view into s (no copy).
std::string_view TrimmedView(std::string_view s);
// 1-based position of the first occurrence of what in s, 0 when absent.
int Pos(std::string_view what, std::string_view s);
// Case-sensitive substring search anywhere in s.
inline bool Contains(std::string_view s, std::string_view what)
{
    return s.find(what) != std::string_view::npos;
}
// s from its k-th (1-based) character to its end; empty when s is shorter than k.
std::string FromChar(std::string_view s, long long k);
// The same, as a view into s.
std::string_view FromCharView(std::string_view s, long long k);

} // namespace vl
