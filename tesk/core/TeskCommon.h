// Small free functions of the whole engine: text and numbers, clamps, wrap-around.
#pragma once

#include <cstdint>

#include "tesk/core/nstd_string.h"

// Text to numbers, in the classic locale whatever the user's locale is. Failures leave
// the outputs untouched.
// One float as "%f" reads it.
bool ParseFloat(const nstd::string& text, float& out);
// One decimal integer ("%d"); failing that, one hexadecimal integer ("%x"). A text that
// starts with a decimal digit never reaches the hexadecimal attempt: "0x10" gives 0. A
// decimal number outside the int range, or more than 32 bits of hexadecimal, fails.
bool ParseInt(const nstd::string& text, int& out);
int ParseIntOr(const nstd::string& text, int fallback);
// Comma-separated values; an empty item gives 0 and a trailing comma adds one more 0; a
// value beyond the type's range gives its nearest end. Returns the count stored, at most max.
int ParseFloatList(const nstd::string& text, float* out, int max);
int ParseIntList(const nstd::string& text, int* out, int max);
// Whether the text is what the list parsers read in full: each comma-separated item blank or
// one number (decimal integers only when integers), blanks around it allowed. False for a word
// or for letters glued to a number ("12px", "0.4x5"), which the parsers would read in part.
bool NumberListIsSound(const nstd::string& text, bool integers);

// printf-style formatting into a new string (classic locale); empty when the result
// would be longer than about two million characters.
nstd::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
nstd::string IntToString(int n);

// Case changes touch the ASCII letters only.
void ToLowerInPlace(nstd::string& text);
void ToUpperInPlace(nstd::string& text);
nstd::string ToLower(const nstd::string& text);
nstd::string ToUpper(const nstd::string& text);
// Without leading and trailing space, tab, line feed, vertical tab, form feed and CR.
nstd::string Trim(const nstd::string& text);

// The median of three values: called as (low, value, high) it clamps value into
// [low, high], and the order of the three does not matter.
int ClampInt(int a, int b, int c);
float ClampFloat(float a, float b, float c);
float MaxFloat(float a, float b);

// The smallest power of two >= n for n >= 1; 0 for 0.
uint32_t NextPowerOfTwo(uint32_t n);
// The angle in [0, 2*pi).
float WrapAngle(float radians);
// The value moved into [min, max) by whole periods; min when the range is empty.
float WrapFloat(float min, float value, float max);

namespace tesk {

template <class T>
constexpr T Max(T a, T b) { return a < b ? b : a; }
template <class T>
constexpr T Min(T a, T b) { return b < a ? b : a; }
int MinInt(int a, int b);

} // namespace tesk
