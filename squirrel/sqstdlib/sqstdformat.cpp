// printf-style formatting of script values: conversions are checked against the argument types.
#include "sqstdformat.h"

#include <charconv>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "squirrel/sqnumtext.h"

namespace sqstd {
namespace {

// Two digits of width and of precision are plenty for text and keep every single
// conversion small (no "%999999d" padding a string to megabytes).
constexpr int kMaxFieldDigits = 2;
// Flags, width and precision of one conversion together take at most this many characters.
constexpr size_t kMaxSpecLength = 20;

struct FormatItem {
    char flags[kMaxSpecLength + 1] = {};
    int nflags = 0;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

bool readNumber(std::string_view format, size_t &i, int &value) {
    int digits = 0;
    value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (++digits > kMaxFieldDigits) return false;
        value = value * 10 + (format[i++] - '0');
    }
    return true;
}

// Parses what follows a '%' up to and including the conversion letter.
bool parseItem(std::string_view format, size_t &i, FormatItem &item, const char *&error) {
    size_t start = i;
    while (i < format.size() && format[i] && std::strchr("-+ #0", format[i])) {
        if (static_cast<size_t>(item.nflags) < kMaxSpecLength) item.flags[item.nflags] = format[i];
        ++item.nflags;
        ++i;
    }
    if (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (!readNumber(format, i, item.width)) { error = "width format too long"; return false; }
    }
    if (i < format.size() && format[i] == '.') {
        ++i;
        if (!readNumber(format, i, item.precision)) { error = "precision format too long"; return false; }
    }
    if (i - start > kMaxSpecLength) { error = "format too long"; return false; }
    if (i >= format.size()) { error = "invalid format"; return false; }
    item.conversion = format[i++];
    return true;
}

// The C conversion for one item, e.g. "%-5.2lld", written into out (fits: flags and two-digit
// numbers are bounded by the parser).
void cFormat(const FormatItem &item, const char *lengthModifier, char *out) {
    char *p = out;
    *p++ = '%';
    for (int i = 0; i < item.nflags; i++) *p++ = item.flags[i];
    if (item.width >= 0) p = std::to_chars(p, p + 3, item.width).ptr;
    if (item.precision >= 0) {
        *p++ = '.';
        p = std::to_chars(p, p + 3, item.precision).ptr;
    }
    while (*lengthModifier) *p++ = *lengthModifier++;
    *p++ = item.conversion;
    *p = 0;
}

// What a conversion costs besides the bytes it writes: one through the C library's printf costs
// several times one done here.
constexpr SQInteger kConversionTicks = SQ_WORK_TICKS_PER_NATIVE_CALL;
constexpr SQInteger kPrintfTicks = SQ_WORK_TICKS_PER_CALLBACK;

bool charge(sqwork::Meter *meter, SQInteger ticks) { return meter == nullptr || meter->Ticks(ticks); }

template <class S, typename T>
void appendPrintf(S &out, const FormatItem &item, const char *lengthModifier, T value) {
    char cformat[32];
    cFormat(item, lengthModifier, cformat);
    char text[256];
    int n = std::snprintf(text, sizeof text, cformat, value);
    if (n <= 0) return;
    if (static_cast<size_t>(n) < sizeof text) {
        out.append(text, static_cast<size_t>(n));
        return;
    }
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, cformat, value);
    out.resize(at + static_cast<size_t>(n));
}

// Strings are padded by hand so that embedded zero bytes survive. A long one is copied a part
// at a time, each charged as it is written (false: the meter stopped the call).
template <class S>
bool appendString(S &out, const FormatItem &item, std::string_view s, sqwork::Meter *meter) {
    if (item.precision >= 0 && s.size() > static_cast<size_t>(item.precision)) s = s.substr(0, item.precision);
    size_t pad = item.width > 0 && s.size() < static_cast<size_t>(item.width) ? item.width - s.size() : 0;
    bool left = std::memchr(item.flags, '-', static_cast<size_t>(item.nflags)) != nullptr;
    if (!left) out.append(pad, ' ');
    const size_t part = sqwork::PartOf(SQ_WORK_BULK_BYTES_PER_TICK);
    for (size_t from = 0; from < s.size(); from += part) {
        const size_t n = std::min(part, s.size() - from);
        out.append(s.substr(from, n));
        if (meter && !meter->Bulk(n)) return false;
    }
    if (left) out.append(pad, ' ');
    return true;
}

bool isNumber(FormatArgType t) { return t == FormatArgType::Integer || t == FormatArgType::Float; }

// The text a %s conversion reads: it ends at the first zero byte.
std::string_view cText(std::string_view s) { return s.substr(0, std::min(s.size(), s.find('\0'))); }

// A float truncated toward zero; one that is not a number or lies outside the integers gives the
// most negative integer, as the processor's own conversion does.
int64_t truncated(double f) {
    if (!(f == f) || f >= 9.2233720368547758e18 || f < -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(f);
}

template <class S>
bool appendValue(S &out, const FormatItem &item, const FormatArguments &args, int64_t n, const char *&error,
                 sqwork::Meter *meter) {
    FormatArgType type = args.type(n);
    if (type == FormatArgType::Missing) { error = "not enough parameters for the given format string"; return false; }
    switch (item.conversion) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c': {
        if (!isNumber(type) && type != FormatArgType::Bool) { error = "integer expected for the specified format"; return false; }
        int64_t v = type == FormatArgType::Float ? truncated(args.real(n)) : args.integer(n);
        if (item.conversion == 'c' && item.nflags == 0 && item.width < 0 && item.precision < 0) {
            out.push_back(static_cast<char>(static_cast<unsigned char>(v)));  // printf's text, a zero byte too
        } else if (item.conversion == 'c') {
            if (!charge(meter, kPrintfTicks)) return false;
            appendPrintf(out, item, "", static_cast<int>(static_cast<unsigned char>(v)));
        } else if (item.conversion == 'd' && item.nflags == 0 && item.width < 0 && item.precision < 0) {
            char text[24];
            out.append(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, v).ptr - text));
        } else {
            if (!charge(meter, kPrintfTicks)) return false;
            appendPrintf(out, item, "ll", static_cast<long long>(v));
        }
        return true;
    }
    case 'f': case 'e': case 'E': case 'g': case 'G': {
        if (!isNumber(type)) { error = "float expected for the specified format"; return false; }
        double v = type == FormatArgType::Float ? args.real(n) : static_cast<double>(args.integer(n));
        if (item.nflags == 0 && item.width < 0 && item.conversion != 'E' && item.conversion != 'G') {
            // Plain conversions: sqnum::Format gives printf's text for the same precision.
            char text[128];
            int len = sqnum::Format(v, item.conversion, item.precision, text);
            if (len >= 0) {
                out.append(text, static_cast<size_t>(len));
                return true;
            }
        }
        if (!charge(meter, kPrintfTicks)) return false;
        appendPrintf(out, item, "", v);
        return true;
    }
    case 's':
        if (type != FormatArgType::String) { error = "string expected for the specified format"; return false; }
        // The end of the C string is found in one block.
        if (meter && !meter->Bulk(cText(args.text(n)).size())) return false;
        return appendString(out, item, cText(args.text(n)), meter);
    default:
        error = "invalid format";
        return false;
    }
}

// Every character of the format is read one at a time, and every conversion costs its ticks,
// charged to the meter (when there is one) as they go.
template <class S>
bool formatInto(std::string_view format, const FormatArguments &args, S &out, const char *&error,
                sqwork::Meter *meter) {
    int64_t next = 0;
    for (size_t i = 0; i < format.size();) {
        char c = format[i++];
        if (meter && !meter->Bytes(1)) return false;
        if (c != '%') { out += c; continue; }
        if (i < format.size() && format[i] == '%') { out += '%'; ++i; continue; }
        if (args.type(next) == FormatArgType::Missing) { error = "not enough parameters for the given format string"; return false; }
        FormatItem item;
        if (!parseItem(format, i, item, error)) return false;
        if (!charge(meter, kConversionTicks) || !appendValue(out, item, args, next++, error, meter)) return false;
    }
    return true;
}

}  // namespace

bool FormatText(std::string_view format, const FormatArguments &args, std::string &out, const char *&error) {
    return formatInto(format, args, out, error, nullptr);
}

bool FormatText(std::string_view format, const FormatArguments &args, CountedString &out, const char *&error,
                sqwork::Meter *meter) {
    return formatInto(format, args, out, error, meter);
}

}  // namespace sqstd
