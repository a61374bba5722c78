// VFS::SerializeCollection: the force regions of a particle description, as a counted list of sections.
#pragma once

#include "tesk/_ovek/force_field_desc.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/vector.h"

namespace VFS {

// Every force region is tested for every particle in every step: a description keeps at
// most this many, far more than any effect uses.
constexpr int kMaxForceFields = 256;

// The child section sectionName of the current section holds one itemName section per
// record. A reader takes the count from its "size" attribute when present and not
// negative, else counts the items, keeps at most kMaxForceFields, and reads them in order;
// false when an item could not be entered (the records after it stay at their defaults).
// A writer writes the count and every record.
bool SerializeCollection(IOArchive& ar, tesk::vector<Ovek::force_field_desc>& list, const char* itemName,
                         const char* sectionName);

} // namespace VFS
