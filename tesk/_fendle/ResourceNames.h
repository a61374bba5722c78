// The lookups of the names the resource manager answers: image and font ids, and string ids
// of its string tables (tesk::names::kImage, kFont, kStringId).
#pragma once

#include "tesk/core/ContentNames.h"

namespace Fendle {

class ResourceManager;

// Whether the manager declares an entry of that id and kind (a kind number of
// ResourceManager; references are followed). No manager: kUnsound, there is nothing to look in.
tesk::NameFound FindDeclared(const std::string& id, int kind);

// kImage and kFont: an entry of the manifest. kStringId: an id of the string table whose id is
// the use's scope ("STR_COMMON"); a table that is not loaded, or was not read whole, has been
// told, and its ids are not told again.
void DefineResourceNames(tesk::NameResolver& names);

} // namespace Fendle
