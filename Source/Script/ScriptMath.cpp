// The level scripts' math functions. Each checks its arguments exactly: the count, an
// integer where it takes an int, any number where it takes a float; a call that fails the
// check is a script runtime error and does nothing.
#include "Script/ScriptMath.h"

#include "sqwrap/Object.h"
#include "tesk/core/Random.h"

#include <squirrel.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Degrees to radians, as the scripts have always had it (single precision).
constexpr float kDegreesToRadians = 0.017453292f;
// randf adds a fraction in hundredths.
constexpr int kFractionSteps = 100;

enum class Param { kInt, kNumber };

SQInteger ArgumentError(HSQUIRRELVM vm, const char* text) { return sq_throwerror(vm, text); }

// True when the call carries exactly these arguments after its environment; otherwise the
// script error is raised into failure, which the function returns.
template <size_t N>
bool ArgumentsFit(HSQUIRRELVM vm, const Param (&params)[N], SQInteger& failure)
{
    if (sq_gettop(vm) != SQInteger(N) + 1) {
        failure = ArgumentError(vm, "wrong number of parameters");
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        const SQObjectType type = sq_gettype(vm, SQInteger(i) + 2);
        const bool fits = params[i] == Param::kInt ? type == OT_INTEGER : (type == OT_INTEGER || type == OT_FLOAT);
        if (!fits) {
            failure = ArgumentError(vm, params[i] == Param::kInt ? "parameter must be an integer"
                                                                 : "parameter must be a number");
            return false;
        }
    }
    return true;
}

SQInteger IntAt(HSQUIRRELVM vm, SQInteger index)
{
    SQInteger value = 0;
    sq_getinteger(vm, index, &value);
    return value;
}

float FloatAt(HSQUIRRELVM vm, SQInteger index)
{
    SQFloat value = 0;
    sq_getfloat(vm, index, &value);
    return value;
}

// One float argument, one float result.
template <float (*Function)(float)>
SQInteger FloatFunction(HSQUIRRELVM vm)
{
    static constexpr Param kParams[] = {Param::kNumber};
    SQInteger failure = 0;
    if (!ArgumentsFit(vm, kParams, failure))
        return failure;
    sq_pushfloat(vm, Function(FloatAt(vm, 2)));
    return 1;
}

float Sine(float degrees) { return std::sin(degrees * kDegreesToRadians); }
float Cosine(float degrees) { return std::cos(degrees * kDegreesToRadians); }
float Tangent(float degrees) { return std::tan(degrees * kDegreesToRadians); }
float ArcSine(float value) { return std::asin(value) / kDegreesToRadians; }
float ArcCosine(float value) { return std::acos(value) / kDegreesToRadians; }
float ArcTangent(float value) { return std::atan(value) / kDegreesToRadians; }
float Absolute(float value) { return std::fabs(value); }
float Exponent(float value) { return std::exp(value); }
float Logarithm(float value) { return std::log(value); }
float Logarithm10(float value) { return std::log10(value); }
float SquareRoot(float value) { return std::sqrt(value); }

SQInteger Power(HSQUIRRELVM vm)
{
    static constexpr Param kParams[] = {Param::kNumber, Param::kNumber};
    SQInteger failure = 0;
    if (!ArgumentsFit(vm, kParams, failure))
        return failure;
    sq_pushfloat(vm, std::pow(FloatAt(vm, 2), FloatAt(vm, 3)));
    return 1;
}

SQInteger IntAbsolute(HSQUIRRELVM vm)
{
    static constexpr Param kParams[] = {Param::kInt};
    SQInteger failure = 0;
    if (!ArgumentsFit(vm, kParams, failure))
        return failure;
    const SQInteger value = IntAt(vm, 2);
    // The most negative integer has no positive counterpart: the largest one stands in.
    if (value == std::numeric_limits<SQInteger>::min())
        sq_pushinteger(vm, std::numeric_limits<SQInteger>::max());
    else
        sq_pushinteger(vm, value < 0 ? -value : value);
    return 1;
}

// The fraction cut off toward zero; a value outside the engine's int range gives its
// nearest end, not a number gives 0.
SQInteger FloatToInt(HSQUIRRELVM vm)
{
    static constexpr Param kParams[] = {Param::kNumber};
    SQInteger failure = 0;
    if (!ArgumentsFit(vm, kParams, failure))
        return failure;
    const float value = FloatAt(vm, 2);
    SQInteger result = 0;
    if (std::isnan(value))
        result = 0;
    else if (value >= static_cast<float>(INT_MAX))
        result = INT_MAX;
    else if (value <= static_cast<float>(INT_MIN))
        result = INT_MIN;
    else
        result = static_cast<SQInteger>(static_cast<int>(value));
    sq_pushinteger(vm, result);
    return 1;
}

// The two integer ends of a random range; false with the script error raised into failure.
bool ReadRange(HSQUIRRELVM vm, SQInteger& a, SQInteger& b, SQInteger& failure)
{
    static constexpr Param kParams[] = {Param::kInt, Param::kInt};
    if (!ArgumentsFit(vm, kParams, failure))
        return false;
    a = IntAt(vm, 2);
    b = IntAt(vm, 3);
    return true;
}

// a + r mod (b - a + 1). A range with b < a holds only a.
SQInteger RandomInt(HSQUIRRELVM vm)
{
    SQInteger a = 0;
    SQInteger b = 0;
    SQInteger failure = 0;
    if (!ReadRange(vm, a, b, failure))
        return failure;
    if (b < a) {
        sq_pushinteger(vm, a);
        return 1;
    }
    // Counted unsigned, so the widest range neither overflows nor divides by zero.
    const uint64_t count = uint64_t(b) - uint64_t(a) + 1u;
    const uint64_t r = uint64_t(tesk::RandomNext());
    const uint64_t offset = count == 0 ? r : r % count;
    sq_pushinteger(vm, SQInteger(uint64_t(a) + offset));
    return 1;
}

// a + (r1 mod (b - a)) + (r2 mod 100) / 100. A range with b <= a gives a.
SQInteger RandomFloat(HSQUIRRELVM vm)
{
    SQInteger a = 0;
    SQInteger b = 0;
    SQInteger failure = 0;
    if (!ReadRange(vm, a, b, failure))
        return failure;
    if (b <= a) {
        sq_pushfloat(vm, static_cast<float>(a));
        return 1;
    }
    const uint64_t count = uint64_t(b) - uint64_t(a);
    const uint64_t whole = uint64_t(tesk::RandomNext()) % count;
    const int hundredths = tesk::RandomNext() % kFractionSteps;
    sq_pushfloat(vm, static_cast<float>(a) + static_cast<float>(whole) +
                         static_cast<float>(hundredths) / static_cast<float>(kFractionSteps));
    return 1;
}

} // namespace

void RegisterScriptMath(const Sqwrap::Object& table)
{
    // Registered after the standard library: these replace its functions of the same names.
    Sqwrap::Object target = table;
    target.RegisterFunction("rand", &RandomInt);
    target.RegisterFunction("randf", &RandomFloat);
    target.RegisterFunction("sin", &FloatFunction<&Sine>);
    target.RegisterFunction("cos", &FloatFunction<&Cosine>);
    target.RegisterFunction("tan", &FloatFunction<&Tangent>);
    target.RegisterFunction("asin", &FloatFunction<&ArcSine>);
    target.RegisterFunction("acos", &FloatFunction<&ArcCosine>);
    target.RegisterFunction("atan", &FloatFunction<&ArcTangent>);
    target.RegisterFunction("abs", &IntAbsolute);
    target.RegisterFunction("fabs", &FloatFunction<&Absolute>);
    target.RegisterFunction("exp", &FloatFunction<&Exponent>);
    target.RegisterFunction("log", &FloatFunction<&Logarithm>);
    target.RegisterFunction("log10", &FloatFunction<&Logarithm10>);
    target.RegisterFunction("pow", &Power);
    target.RegisterFunction("sqrt", &FloatFunction<&SquareRoot>);
    target.RegisterFunction("castf2i", &FloatToInt);
}
