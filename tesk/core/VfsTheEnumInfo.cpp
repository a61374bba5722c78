// Enumeration names kept as one packed text.
#include "tesk/core/VfsTheEnumInfo.h"

#include <cstring>

namespace VFS {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && AsciiLower(*a) == AsciiLower(*b); ++a, ++b) {
    }
    return AsciiLower(*a) == AsciiLower(*b);
}

} // namespace

TheEnumInfo::TheEnumInfo(int first, int last, const char* names)
    : mFirst(first), mLast(last), mNames(names)
{
}

const char* TheEnumInfo::nameOf(int value) const
{
    const char* name = mNames;
    if (value > mLast)
        value = mLast;
    for (int i = mFirst; i < value; ++i)
        name += std::strlen(name) + 1;
    return name;
}

// The last name is never compared: it is also what every unknown name gives.
int TheEnumInfo::valueOf(const char* name) const
{
    if (!name)
        return mLast;
    const char* candidate = mNames;
    for (int value = mFirst; value < mLast; ++value) {
        if (EqualsIgnoringAsciiCase(candidate, name))
            return value;
        candidate += std::strlen(candidate) + 1;
    }
    return mLast;
}

} // namespace VFS
