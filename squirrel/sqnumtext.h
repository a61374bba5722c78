// Decimal text of floating-point numbers as C's printf writes it ("%.Ne", "%.Nf", "%.Ng" with no
// flags and no width), found exactly with double arithmetic: the value scaled by a power of ten
// is split into its rounded product and the product's exact error, which decides the rounding
// (half to even, as printf rounds in the default mode). Values outside the range this covers
// (zero apart, magnitudes below 1e-17 or from 2^63 up, more than 15 digits, infinities, NaN)
// give -1 and the caller falls back to snprintf. Kept apart from the library's float printing so
// that a script's numbers do not pull its large conversion tables into memory.
#pragma once

namespace sqnum {

// v as printf's "%.<precision><conversion>" ('e', 'f' or 'g', no flags; precision -1 for the
// default of 6) into buf (at least 64 bytes); returns the length, or -1 when the caller must
// fall back to snprintf.
int Format(double v, char conversion, int precision, char *buf);

}  // namespace sqnum
