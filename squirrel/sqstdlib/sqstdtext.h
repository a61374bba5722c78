// printf-style formatting into a growing string, shared by the libraries' *f helpers.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "squirrel.h"

namespace sqstd {

inline bool FormatText(std::string &out, const SQChar *fmt, va_list ap) {
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, fmt, ap);
    if (n < 0) {
        va_end(again);
        return false;
    }
    out.resize(static_cast<size_t>(n) + 1);
    vsnprintf(out.data(), out.size(), fmt, again);
    va_end(again);
    out.resize(static_cast<size_t>(n));
    return true;
}

}  // namespace sqstd
