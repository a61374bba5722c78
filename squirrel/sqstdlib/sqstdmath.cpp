// The math library: C runtime mathematics for scripts and a seedable pseudo-random generator.
#include "sqstdmath.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "sqstdstream.h"

namespace {

// The generator is process-wide like the C runtime's and draws the same sequence as the C
// library of the systems the interpreter runs on: an additive lagged Fibonacci generator
// r[i] = r[i-3] + r[i-31] (mod 2^32) over 34 words seeded by a multiplicative congruential
// step, the first 310 draws discarded, each value the new word shifted right once; values run
// from 0 to 2147483647.
constexpr SQInteger kRandMax = 2147483647;

struct Generator {
    std::mutex lock;
    uint32_t words[34] = {};
    int at = 0;  // the slot the next word goes to; it holds r[i-34]

    uint32_t step() {
        uint32_t& slot = words[at];
        slot = words[(at + 31) % 34] + words[(at + 3) % 34];  // r[i-3] + r[i-31]
        uint32_t value = slot;
        at = (at + 1) % 34;
        return value;
    }

    void seed(uint32_t s) {
        int32_t r[34];
        r[0] = static_cast<int32_t>(s == 0 ? 1 : s);
        for (int i = 1; i < 31; i++) {
            // 16807 * r[i-1] mod (2^31 - 1), without overflow, on the signed value.
            const int64_t prev = r[i - 1];
            int64_t next = (16807 * prev) % 2147483647;
            if (next < 0) next += 2147483647;
            r[i] = static_cast<int32_t>(next);
        }
        for (int i = 31; i < 34; i++) r[i] = r[i - 31];
        for (int i = 0; i < 34; i++) words[i] = static_cast<uint32_t>(r[i]);
        at = 0;
        for (int i = 0; i < 310; i++) step();
    }

    Generator() { seed(1); }
};

Generator& generator() {
    static Generator g;
    return g;
}

SQInteger nextRandom() {
    Generator& g = generator();
    std::lock_guard<std::mutex> hold(g.lock);
    return static_cast<SQInteger>(g.step() >> 1);
}

void seedRandom(SQUnsignedInteger seed) {
    Generator& g = generator();
    std::lock_guard<std::mutex> hold(g.lock);
    g.seed(static_cast<uint32_t>(seed));
}

std::atomic<SQRANDFUNCTION> g_rand{nextRandom};
std::atomic<SQSRANDFUNCTION> g_srand{seedRandom};

SQFloat arg(HSQUIRRELVM v, SQInteger idx) {
    SQFloat f;
    sq_getfloat(v, idx, &f);
    return f;
}

// The functions work in the script's own single precision, with the C library's float
// functions, so that results agree with the reference interpreter to the last bit.
template <float (*Fn)(float)>
SQInteger unary(HSQUIRRELVM v) {
    sq_pushfloat(v, static_cast<SQFloat>(Fn(arg(v, 2))));
    return 1;
}

template <float (*Fn)(float, float)>
SQInteger binary(HSQUIRRELVM v) {
    sq_pushfloat(v, static_cast<SQFloat>(Fn(arg(v, 2), arg(v, 3))));
    return 1;
}

float sqrtF(float x) { return sqrtf(x); }
float sinF(float x) { return sinf(x); }
float cosF(float x) { return cosf(x); }
float asinF(float x) { return asinf(x); }
float acosF(float x) { return acosf(x); }
float logF(float x) { return logf(x); }
float log10F(float x) { return log10f(x); }
float tanF(float x) { return tanf(x); }
float atanF(float x) { return atanf(x); }
float floorF(float x) { return floorf(x); }
float ceilF(float x) { return ceilf(x); }
float expF(float x) { return expf(x); }
float fabsF(float x) { return fabsf(x); }
float atan2F(float y, float x) { return atan2f(y, x); }
float powF(float x, float y) { return powf(x, y); }

SQInteger math_srand(HSQUIRRELVM v) {
    SQInteger seed;
    sq_getinteger(v, 2, &seed);
    g_srand.load()(static_cast<SQUnsignedInteger>(seed));
    return 0;
}

SQInteger math_rand(HSQUIRRELVM v) {
    sq_pushinteger(v, g_rand.load()());
    return 1;
}

// abs works on the low 32 bits of the integer value as a signed number: abs(-5000000000) is
// 705032704 and the most negative 32-bit number stays itself.
SQInteger math_abs(HSQUIRRELVM v) {
    SQInteger n;
    sq_getinteger(v, 2, &n);
    uint32_t low = static_cast<uint32_t>(n);
    int32_t x = static_cast<int32_t>(low);
    sq_pushinteger(v, x < 0 ? static_cast<int32_t>(0u - low) : x);
    return 1;
}

const SQRegFunction kMathFunctions[] = {
    {_SC("sqrt"), unary<sqrtF>, 2, _SC(".n")},
    {_SC("sin"), unary<sinF>, 2, _SC(".n")},
    {_SC("cos"), unary<cosF>, 2, _SC(".n")},
    {_SC("asin"), unary<asinF>, 2, _SC(".n")},
    {_SC("acos"), unary<acosF>, 2, _SC(".n")},
    {_SC("log"), unary<logF>, 2, _SC(".n")},
    {_SC("log10"), unary<log10F>, 2, _SC(".n")},
    {_SC("tan"), unary<tanF>, 2, _SC(".n")},
    {_SC("atan"), unary<atanF>, 2, _SC(".n")},
    {_SC("atan2"), binary<atan2F>, 3, _SC(".nn")},
    {_SC("pow"), binary<powF>, 3, _SC(".nn")},
    {_SC("floor"), unary<floorF>, 2, _SC(".n")},
    {_SC("ceil"), unary<ceilF>, 2, _SC(".n")},
    {_SC("exp"), unary<expF>, 2, _SC(".n")},
    {_SC("srand"), math_srand, 2, _SC(".n")},
    {_SC("rand"), math_rand, 1, nullptr},
    {_SC("fabs"), unary<fabsF>, 2, _SC(".n")},
    {_SC("abs"), math_abs, 2, _SC(".n")},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

extern "C" void sqstd_setrandomfunctions(SQRANDFUNCTION randfunc, SQSRANDFUNCTION srandfunc) {
    const bool own = !randfunc || !srandfunc;
    g_rand.store(own ? nextRandom : randfunc);
    g_srand.store(own ? seedRandom : srandfunc);
}

extern "C" SQRESULT sqstd_register_mathlib(HSQUIRRELVM v) {
    sqstd::RegisterFunctions(v, kMathFunctions);
    sq_pushstring(v, _SC("RAND_MAX"), -1);
    sq_pushinteger(v, kRandMax);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, _SC("PI"), -1);
    sq_pushfloat(v, static_cast<SQFloat>(3.14159265358979323846));
    sq_newslot(v, -3, SQFalse);
    return SQ_OK;
}
