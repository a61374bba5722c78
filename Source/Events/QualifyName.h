// QualifyName: the rule that turns a short object or item name into its full name.
#pragma once

#include "tesk/core/nstd_string.h"

// A name that is not empty and holds no "." becomes prefix + "." + name when the prefix is
// not empty; any other name stays as written. Levels qualify object names with their own
// name; belt items are qualified with "BeltPack".
void QualifyName(nstd::string& name, const nstd::string& prefix);
