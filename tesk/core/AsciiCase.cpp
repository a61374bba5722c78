// Comparisons that ignore the letter case of ASCII letters only.
#include "tesk/core/AsciiCase.h"

#include <cstring>

namespace tesk {

// Compares the folded bytes over the shared length and lets the lengths decide only when that part
// ties, so "ab" sorts before "ABC". The other functions here reduce to this one; those taking char
// pointers measure them with strlen first, so they need non-null, NUL-terminated text.
int CompareNoCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const size_t common = aLength < bLength ? aLength : bLength;
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(FoldAsciiCase(a[i]));
        const unsigned char y = static_cast<unsigned char>(FoldAsciiCase(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (aLength == bLength)
        return 0;
    return aLength < bLength ? -1 : 1;
}

int CompareNoCase(const nstd::string& a, const nstd::string& b)
{
    return CompareNoCase(a.data(), a.size(), b.data(), b.size());
}

bool EqualsNoCase(const char* a, const char* b)
{
    return CompareNoCase(a, std::strlen(a), b, std::strlen(b)) == 0;
}

bool EqualsNoCase(const nstd::string& a, const char* b)
{
    return CompareNoCase(a.data(), a.size(), b, std::strlen(b)) == 0;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    // The length test must come first, since the compare reads length bytes of text.
    return std::strlen(text) >= length && CompareNoCase(text, length, prefix, length) == 0;
}

} // namespace tesk
