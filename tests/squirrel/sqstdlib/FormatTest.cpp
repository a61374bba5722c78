// printf-style formatting of the string library, without a virtual machine.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "squirrel/sqstdlib/sqstdformat.h"

namespace {

// Runs FormatText on arguments held in a plain vector and checks the text or the error message
// that comes back. format() wraps the values in Args, which tells the formatter the type of each
// argument by index and then hands over its value, and it folds success and failure into one
// returned string. One test covers conversions that succeed, the other the message given for each
// kind of bad format or argument.
struct Table {};  // stands for any value that is neither a number nor a string
using Value = std::variant<int64_t, double, std::string, Table>;

class Args : public sqstd::FormatArguments {
public:
    explicit Args(std::vector<Value> values) : values_(std::move(values)) {}
    sqstd::FormatArgType type(int64_t n) const override {
        // Missing is how the formatter learns that the arguments have run out: with one value,
        // index 1 already gives it. There is no lower check, so n must not be negative.
        if (n >= static_cast<int64_t>(values_.size())) return sqstd::FormatArgType::Missing;
        // The case numbers follow the order of the alternatives in Value, so reordering the
        // variant changes the types reported here.
        switch (values_[n].index()) {
        case 0: return sqstd::FormatArgType::Integer;
        case 1: return sqstd::FormatArgType::Float;
        case 2: return sqstd::FormatArgType::String;
        default: return sqstd::FormatArgType::Other;
        }
    }
    // std::get throws when the variant holds another alternative, so the formatter has to ask
    // type() first. "%d" with 2.9 must therefore read real() and convert the result itself.
    int64_t integer(int64_t n) const override { return std::get<int64_t>(values_[n]); }
    double real(int64_t n) const override { return std::get<double>(values_[n]); }
    // The view points into values_ and is valid only while this Args lives.
    std::string_view text(int64_t n) const override { return std::get<std::string>(values_[n]); }

private:
    std::vector<Value> values_;
};

std::string format(const std::string &f, std::vector<Value> values, const char **errorOut = nullptr) {
    std::string out;
    const char *error = nullptr;
    // The temporary Args lasts until the end of this full expression, so views from text() hold
    // for the whole call.
    bool ok = sqstd::FormatText(f, Args(std::move(values)), out, error);
    if (errorOut) *errorOut = ok ? nullptr : error;
    return ok ? out : std::string("error: ") + error;
}

TEST(Format, ConversionsFollowPrintf) {
    struct Case { const char *format; std::vector<Value> args; std::string expected; };
    // In the zero byte case, 'b' + 256 is cut down to the one byte 'b'. The expected text is given
    // its length, 9, because it starts with a zero byte that would otherwise end it.
    const std::vector<Case> cases = {
        {"%s %d 0x%02X\n", {std::string("this is a test :"), int64_t{123}, int64_t{10}}, "this is a test : 123 0x0A\n"},
        {"plain text", {}, "plain text"},
        {"100%%", {}, "100%"},
        {"%d|%5d|%-5d|%05d|%+d", {int64_t{-7}, int64_t{42}, int64_t{42}, int64_t{42}, int64_t{3}}, "-7|   42|42   |00042|+3"},
        {"%i %o %x %X %u", {int64_t{9}, int64_t{8}, int64_t{255}, int64_t{255}, int64_t{17}}, "9 10 ff FF 17"},
        {"%d", {int64_t{9000000000}}, "9000000000"},
        {"%x", {int64_t{-1}}, "ffffffffffffffff"},
        {"%c%c", {int64_t{'o'}, int64_t{'k'}}, "ok"},
        {"%c|%3c|%-2c|", {int64_t{0}, int64_t{'a'}, int64_t{'b' + 256}}, std::string("\0|  a|b |", 9)},
        {"%d", {2.9}, "2"},
        {"%f %.2f %e %g", {1.5, 3.14159, 1234.5, 0.0001}, "1.500000 3.14 1.234500e+03 0.0001"},
        {"%.1f", {int64_t{2}}, "2.0"},
        {"%G %E", {1e20, 2.5}, "1E+20 2.500000E+00"},
        {"[%5s][%-5s][%.2s][%s]", {std::string("ab"), std::string("ab"), std::string("abcdef"), std::string("")}, "[   ab][ab   ][ab][]"},
        {"%s|", {std::string("a\0b", 3)}, "a|"},  // %s reads up to a zero byte
        {"%------------------d|", {int64_t{1}}, "1|"},
        {"%d", {int64_t{1}, int64_t{2}}, "1"},
    };
    for (const Case &c : cases) EXPECT_EQ(format(c.format, c.args), c.expected) << c.format;
}

TEST(Format, BadFormatsAndArgumentsAreErrors) {
    struct Case { const char *format; std::vector<Value> args; const char *error; };
    // "abc%" appears twice: with an argument it is an invalid format, without one the missing
    // argument is reported first.
    const std::vector<Case> cases = {
        {"%d %d", {int64_t{1}}, "not enough parameters for the given format string"},
        {"%s", {}, "not enough parameters for the given format string"},
        {"%d", {std::string("x")}, "integer expected for the specified format"},
        {"%x", {Table{}}, "integer expected for the specified format"},
        {"%f", {std::string("1.0")}, "float expected for the specified format"},
        {"%s", {int64_t{1}}, "string expected for the specified format"},
        {"%s", {Table{}}, "string expected for the specified format"},
        {"%q", {int64_t{1}}, "invalid format"},
        {"%*d", {int64_t{1}, int64_t{2}}, "invalid format"},
        {"abc%", {int64_t{1}}, "invalid format"},
        {"abc%", {}, "not enough parameters for the given format string"},
        {"%5", {int64_t{1}}, "invalid format"},
        {"%100d", {int64_t{1}}, "width format too long"},
        {"%.100f", {1.0}, "precision format too long"},
        {"%-----------------------5d", {int64_t{1}}, "format too long"},
    };
    for (const Case &c : cases) {
        const char *error = nullptr;
        format(c.format, c.args, &error);
        // format() sets the pointer to null on success, so this stops a wrongly accepted format
        // before the text comparison below.
        ASSERT_NE(error, nullptr) << c.format;
        EXPECT_STREQ(error, c.error) << c.format;
    }
}

}  // namespace
