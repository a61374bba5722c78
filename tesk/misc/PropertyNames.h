// The properties whose text values name something (a scene the game shows, say): declared by
// the layer that reads them, so that the value is recorded as a name of its kind, with the
// properties file and the line of its element, when the properties are read (AnyProperties),
// and looked up once the engine's lookups are defined, before the game meets it.
#pragma once

#include "tesk/core/ContentNames.h"

#include <string_view>

namespace tesk {

// From now on a text value of the property `key` (its letter case ignored) is a name of the
// kind, relative to `scope` (tesk/core/NameKinds.h says what a scope is for each kind). The
// kind and the key live for the life of the program. Declare before the properties are read.
void DeclarePropertyName(const char* key, const NameKind& kind, const char* scope = "");

// The kind declared for the key, or null; scope is set to its scope.
const NameKind* DeclaredPropertyName(std::string_view key, const char*& scope);

} // namespace tesk
