// The string table of a location, in which the belt looks up its items' tooltips.
#pragma once

#include "tesk/_fendle/StringTable.h"
#include "tesk/core/nstd_string.h"

// Null when the location or its table is unknown.
const StringTable* BeltLocationStrings(const nstd::string& locationName);
