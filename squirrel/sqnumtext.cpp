// Decimal text of floating-point numbers as C's printf writes it (see sqnumtext.h).
#include "sqnumtext.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sqnum {
namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kPow10Int[] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull};

// a * b = p + e exactly (no overflow or underflow in the range used here).
void TwoProduct(double a, double b, double &p, double &e) {
  p = a * b;
#if defined(__FMA__)
  e = std::fma(a, b, -p);
#else
  // Split each factor into halves of 26 bits whose products are exact.
  const double split = 134217729.0;  // 2^27 + 1
  double ta = a * split, tb = b * split;
  double ah = ta - (ta - a), al = a - ah;
  double bh = tb - (tb - b), bl = b - bh;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

// v (finite, >= 0) times 10^k rounded to an integer, half to even, into out; false when that
// cannot be done exactly here (the scaled value must lie below 2^52, where its rounding error is
// at most a quarter).
bool RoundScaled(double v, int k, uint64_t &out) {
  if (k >= 0) {
    if (k > 22) return false;
    double p, e;
    TwoProduct(v, kPow10[k], p, e);
    if (!(p < 4503599627370496.0)) return false;  // 2^52
    double q = std::floor(p);
    double frac = p - q;  // exact
    uint64_t n = (uint64_t)q;
    // The exact value is q + frac + e, with |e| at most half an ulp of p.
    if (frac < 0.25) {
      // frac == 0 and e < 0 lies just below q: still rounds to q.
    } else if (frac > 0.75) {
      n++;
    } else {
      double d = frac - 0.5;  // exact
      if (d > -e || (d == -e && (n & 1))) n++;
    }
    out = n;
    return true;
  }
  if (k < -18 || !(v < 9223372036854775808.0)) return false;  // 2^63
  double whole = std::floor(v);
  bool hasfrac = v != whole;
  uint64_t i = (uint64_t)whole, div = kPow10Int[-k], half = div / 2;
  uint64_t q = i / div, r = i % div;
  if (r > half || (r == half && (hasfrac || (q & 1)))) q++;
  out = q;
  return q < 4503599627370496ull;
}

// The first n (1-15) significant digits of v (finite, > 0), rounded, and the decimal exponent of
// the first: v ~ digits * 10^(exp10 - n + 1). False when not found exactly.
bool SignificantDigits(double v, int n, uint64_t &digits, int &exp10) {
  if (n < 1 || n > 15) return false;
  int e2 = std::ilogb(v);
  int e = (int)std::floor(e2 * 0.30102999566398120);
  for (int tries = 0; tries < 3; tries++) {
    uint64_t d;
    if (!RoundScaled(v, n - 1 - e, d)) return false;
    // Out of range when the estimate was one off or the rounding carried into one more
    // place (9.999996 to six places): the next try settles either.
    if (d >= kPow10Int[n]) {
      e++;
      continue;
    }
    if (d < kPow10Int[n - 1]) {
      e--;
      continue;
    }
    digits = d;
    exp10 = e;
    return true;
  }
  return false;
}

// Writes the n decimal digits of d (leading zeros included) at out.
char *PutDigits(char *out, uint64_t d, int n) {
  for (int i = n - 1; i >= 0; i--) {
    out[i] = (char)('0' + d % 10);
    d /= 10;
  }
  return out + n;
}

char *PutExponent(char *out, char letter, int x) {
  *out++ = letter;
  *out++ = x < 0 ? '-' : '+';
  unsigned u = (unsigned)(x < 0 ? -x : x);
  if (u >= 100) return PutDigits(out, u, 3);
  return PutDigits(out, u, 2);
}

}  // namespace

// v as printf's "%.<precision><conversion>" ('e', 'f' or 'g', no flags) into buf (at least 64
// bytes); returns the length, or -1 when the caller must fall back to snprintf.
int Format(double v, char conversion, int precision, char *buf) {
  if (!std::isfinite(v)) return -1;
  char *out = buf;
  if (std::signbit(v)) {
    *out++ = '-';
    v = -v;
  }
  if (precision < 0) precision = 6;
  switch (conversion) {
    case 'f': {
      if (precision > 18) return -1;
      uint64_t d;
      if (!RoundScaled(v, precision, d)) return -1;
      uint64_t whole = d / kPow10Int[precision], frac = d % kPow10Int[precision];
      int wn = 1;
      while (wn < 19 && whole >= kPow10Int[wn]) wn++;
      out = PutDigits(out, whole, wn);
      if (precision > 0) {
        *out++ = '.';
        out = PutDigits(out, frac, precision);
      }
      return (int)(out - buf);
    }
    case 'e': {
      int n = precision + 1, x = 0;
      uint64_t d = 0;
      if (v != 0 && !SignificantDigits(v, n, d, x)) return -1;
      if (v == 0 && n > 15) return -1;
      char digits[16];
      PutDigits(digits, d, n);
      *out++ = digits[0];
      if (precision > 0) {
        *out++ = '.';
        memcpy(out, digits + 1, (size_t)precision);
        out += precision;
      }
      return (int)(PutExponent(out, 'e', x) - buf);
    }
    case 'g': {
      int n = precision == 0 ? 1 : precision, x = 0;
      if (v == 0) {
        *out++ = '0';
        return (int)(out - buf);
      }
      uint64_t d;
      if (!SignificantDigits(v, n, d, x)) return -1;
      char digits[16];
      PutDigits(digits, d, n);
      int used = n;
      while (used > 1 && digits[used - 1] == '0') used--;
      if (x < -4 || x >= n) {
        *out++ = digits[0];
        if (used > 1) {
          *out++ = '.';
          memcpy(out, digits + 1, (size_t)(used - 1));
          out += used - 1;
        }
        return (int)(PutExponent(out, 'e', x) - buf);
      }
      if (x < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > x; i--) *out++ = '0';
        memcpy(out, digits, (size_t)used);
        return (int)(out + used - buf);
      }
      memcpy(out, digits, (size_t)(x + 1));
      out += x + 1;
      if (used > x + 1) {
        *out++ = '.';
        memcpy(out, digits + x + 1, (size_t)(used - x - 1));
        out += used - x - 1;
      }
      return (int)(out - buf);
    }
    default: return -1;
  }
}

}  // namespace sqnum
