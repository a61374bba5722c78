// The level scripts' math functions, registered over the standard library's of the same
// names: angles in degrees, single precision, strict argument checks.
#pragma once

namespace Sqwrap {
class Object;
}

// "rand", "randf", "sin", "cos", "tan", "asin", "acos", "atan", "abs", "fabs", "exp",
// "log", "log10", "pow", "sqrt" and "castf2i" into the table (the root table).
void RegisterScriptMath(const Sqwrap::Object& table);
