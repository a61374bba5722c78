// Comparisons that ignore the letter case of ASCII letters only: A to Z equal a to z,
// every other byte must be equal. Keys, ids and command-line switches compare this way.
#pragma once

#include <cstddef>

#include "tesk/core/nstd_string.h"

namespace tesk {

inline char FoldAsciiCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Negative, zero or positive as a sorts before, with or after b; bytes compare unsigned.
int CompareNoCase(const char* a, size_t aLength, const char* b, size_t bLength);
int CompareNoCase(const nstd::string& a, const nstd::string& b);
bool EqualsNoCase(const char* a, const char* b);
bool EqualsNoCase(const nstd::string& a, const char* b);
bool StartsWithNoCase(const char* text, const char* prefix);

} // namespace tesk
