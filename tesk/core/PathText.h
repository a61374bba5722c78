// The text of an evaluated path expression, for code that keeps paths as engine strings.
#pragma once

#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

class PathExpr;

// Evaluates the expression into a Path and returns the path's normalised text.
nstd::string PathText(const PathExpr& expression);

} // namespace tesk::vfs
