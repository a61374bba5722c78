// printf-style formatting of script values, independent of the virtual machine.
#ifndef SQSTDFORMAT_H
#define SQSTDFORMAT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "sqstdaccount.h"
#include "sqworkmeter.h"

namespace sqstd {

// Bools format as the integers 0 and 1 but are no numbers for the float conversions.
enum class FormatArgType { Missing, Integer, Float, String, Bool, Other };

// The values a format string consumes, numbered from 0.
class FormatArguments {
public:
    virtual ~FormatArguments() = default;
    virtual FormatArgType type(int64_t n) const = 0;
    virtual int64_t integer(int64_t n) const = 0;
    virtual double real(int64_t n) const = 0;
    virtual std::string_view text(int64_t n) const = 0;
};

// Appends the formatted text to out. On a bad format or argument, returns false and
// points error at a message; out then holds a partial result.
bool FormatText(std::string_view format, const FormatArguments &args, std::string &out, const char *&error);
// The same into a text counted against a state's memory bound, the work charged to the meter as
// it goes: false with error null when the meter stops the call (its error set).
bool FormatText(std::string_view format, const FormatArguments &args, CountedString &out, const char *&error,
                sqwork::Meter *meter);

}  // namespace sqstd

#endif
