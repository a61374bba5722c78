// Text and number utilities: clamps, extremes, powers of two, wrap-around.
#include "tesk/core/TeskCommon.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Formatting starts in a stack buffer of this size ...
constexpr int kStackFormatSize = 8192;
// ... and doubles its allowance on the heap while the allowance is below this.
constexpr int kFormatGrowthLimit = 1048576;

// Built once, thread-safely, on the first call and never freed, so every later conversion and
// locale switch can share the one handle.
locale_t ClassicLocale()
{
    static locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return classic;
}

// Switches the calling thread to the classic locale for one formatting call.
class ClassicLocaleScope
{
public:
    // uselocale changes the calling thread only and returns the locale it had, which the
    // destructor puts back on every way out, exceptions included.
    ClassicLocaleScope() : mPrevious(uselocale(ClassicLocale())) {}
    ~ClassicLocaleScope() { uselocale(mPrevious); }

private:
    locale_t mPrevious;
};

// The same set that strtol and strtof skip in the classic locale, so ItemEnds and
// NumberListIsSound agree with the conversions about what is blank.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes outside the ASCII letters pass through unchanged, so multi-byte UTF-8 characters survive a
// case change.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

template <class Change>
void ChangeCase(nstd::string& text, Change change)
{
    if (text.empty())
        return;
    char* bytes = text.At(0);
    for (size_t i = 0, n = text.size(); i < n; ++i)
        bytes[i] = change(bytes[i]);
}

// The standard text-to-number conversions of the list parsers: leading blanks allowed,
// nothing readable gives 0. A number beyond the type's range gives its nearest end.
float ListFloat(const char* text)
{
    return strtof_l(text, nullptr, ClassicLocale());
}

int ListInt(const char* text)
{
    const long value = strtol_l(text, nullptr, 10, ClassicLocale());
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int(value);
}

// Each conversion gets the whole rest of the text and stops by itself at the comma. "1,,3," gives
// 1, 0, 3, 0: after the last comma pos is the text's size, where the terminator reads as 0. Items
// past max are ignored.
template <class T, class Convert>
int ParseList(const nstd::string& text, T* out, int max, Convert convert)
{
    if (text.empty() || max < 1)
        return 0;
    int count = 0;
    size_t pos = 0;
    while (count < max) {
        out[count++] = convert(text.c_str() + pos);
        size_t comma = text.find(',', pos);
        if (comma == nstd::string::npos)
            break;
        pos = comma + 1;
    }
    return count;
}

// The end of one item: blanks, then a comma or the end of the text.
bool ItemEnds(const char* at)
{
    while (IsBlank(*at))
        ++at;
    return *at == ',' || *at == '\0';
}

// The allowance leaves out the terminator, hence the + 1. Formatting consumes a va_list, so each
// try works on a copy and StrFormat can call again with the same args.
int FormatInto(char* buffer, int allowance, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, size_t(allowance) + 1, format, copy);
    va_end(copy);
    return n;
}

// The period of WrapAngle: 2*pi rounded to single precision.
constexpr float kTwoPi = 6.2831855f;

// Orders a and b, lowers b to c if c is smaller, then takes the larger of the two. (0, 15, 10)
// lowers 15 to 10 and gives 10; (0, -5, 10) swaps to -5, 0 and gives 0.
template <class T>
T MedianOfThree(T a, T b, T c)
{
    if (a > b)
        std::swap(a, b);
    if (b > c)
        b = c;
    return a > b ? a : b;
}

} // namespace

int ClampInt(int a, int b, int c)
{
    return MedianOfThree(a, b, c);
}

float ClampFloat(float a, float b, float c)
{
    return MedianOfThree(a, b, c);
}

// When either value is NaN the comparison is false and a comes back.
float MaxFloat(float a, float b)
{
    return tesk::Max(a, b);
}

// Copies the highest set bit of n - 1 into every lower bit, then adds 1: 5 becomes 4, then 7, then
// 8. Subtracting first keeps 8 at 8; 0 wraps to all ones and back to 0.
uint32_t NextPowerOfTwo(uint32_t n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

float WrapAngle(float radians)
{
    // fmod keeps the sign of its first operand, so a negative angle needs one more period: -7
    // leaves about -0.717, which becomes about 5.566.
    if (radians >= kTwoPi)
        return std::fmod(radians, kTwoPi);
    if (radians < 0.0f) {
        radians = std::fmod(radians, kTwoPi);
        if (radians < 0.0f)
            radians += kTwoPi;
    }
    return radians;
}

float WrapFloat(float min, float value, float max)
{
    float range = max - min;
    // Written as a negation so that a NaN range also returns min.
    if (!(range > 0.0f))
        return min;
    float offset = std::fmod(value - min, range);
    if (offset < 0.0f)
        offset += range;
    // A tiny negative offset raised by the range can round up to the range itself.
    float result = min + offset;
    return result < max ? result : min;
}

namespace tesk {

int MinInt(int a, int b)
{
    return Min(a, b);
}

} // namespace tesk

bool ParseFloat(const nstd::string& text, float& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    float value = strtof_l(start, &end, ClassicLocale());
    // Only a text with no leading number fails; anything after the number is ignored.
    if (end == start)
        return false;
    out = value;
    return true;
}

bool ParseInt(const nstd::string& text, int& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would reject a good
    // number.
    errno = 0;
    const long long value = strtoll_l(start, &end, 10, ClassicLocale());
    if (end != start) {
        // A decimal number must fit the type.
        if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            return false;
        out = int(value);
        return true;
    }
    // A hexadecimal one is a bit pattern (a colour): up to eight digits.
    const unsigned long long bits = strtoull_l(start, &end, 16, ClassicLocale());
    // A minus sign before hexadecimal letters fails here: "-a" wraps to nearly 2^64, far above 32
    // bits. "ffffffff" passes and is stored as -1.
    if (end == start || errno == ERANGE || bits > UINT32_MAX)
        return false;
    out = int(uint32_t(bits));
    return true;
}

int ParseIntOr(const nstd::string& text, int fallback)
{
    int value = fallback;
    return ParseInt(text, value) ? value : fallback;
}

int ParseFloatList(const nstd::string& text, float* out, int max)
{
    return ParseList(text, out, max, ListFloat);
}

int ParseIntList(const nstd::string& text, int* out, int max)
{
    return ParseList(text, out, max, ListInt);
}

// Checks only where each conversion stops, not its value, so a number out of range still passes.
// An empty text is one blank item and passes.
bool NumberListIsSound(const nstd::string& text, bool integers)
{
    for (const char* item = text.c_str();;) {
        const char* start = item;
        while (IsBlank(*start))
            ++start;
        if (*start != ',' && *start != '\0') {
            char* end = nullptr;
            if (integers)
                static_cast<void>(strtol_l(start, &end, 10, ClassicLocale()));
            else
                static_cast<void>(strtof_l(start, &end, ClassicLocale()));
            if (end == start || !ItemEnds(end))
                return false;
            item = end;
        } else {
            item = start;
        }
        while (*item != ',' && *item != '\0')
            ++item;
        if (*item == '\0')
            return true;
        ++item;
    }
}

nstd::string StrFormat(const char* format, ...)
{
    ClassicLocaleScope classic;
    va_list args;
    va_start(args, format);
    char stackBuffer[kStackFormatSize];
    int allowance = kStackFormatSize - 1;
    int n = FormatInto(stackBuffer, allowance, format, args);
    if (n >= 0 && n <= allowance) {
        va_end(args);
        return nstd::string(stackBuffer, size_t(n));
    }
    std::unique_ptr<char[]> heap;
    // The allowance runs 8191, 16382 and so on; 1048448 is still below the limit, so the last try
    // allows 2096896 characters. A negative result is retried too. The first pass always runs, so
    // heap is set whenever the final return is reached.
    while ((n < 0 || n > allowance) && allowance < kFormatGrowthLimit) {
        allowance *= 2;
        heap.reset(new char[size_t(allowance) + 1]);
        n = FormatInto(heap.get(), allowance, format, args);
    }
    va_end(args);
    if (n < 0 || n > allowance)
        return nstd::string();
    return nstd::string(heap.get(), size_t(n));
}

nstd::string IntToString(int n)
{
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%d", n);
    return nstd::string(buffer, size_t(length));
}

void ToLowerInPlace(nstd::string& text)
{
    ChangeCase(text, LowerAscii);
}

void ToUpperInPlace(nstd::string& text)
{
    ChangeCase(text, UpperAscii);
}

nstd::string ToLower(const nstd::string& text)
{
    nstd::string copy(text);
    ToLowerInPlace(copy);
    return copy;
}

nstd::string ToUpper(const nstd::string& text)
{
    nstd::string copy(text);
    ToUpperInPlace(copy);
    return copy;
}

nstd::string Trim(const nstd::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    // Stopping at begin makes an all-blank text an empty range rather than a negative length.
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.SubString(begin, end - begin);
}
