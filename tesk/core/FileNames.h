// The lookups of the names that are paths in the game's files (tesk::names::kFile, kScene): a
// name is the path joined to its use's scope, the folder it is relative to (empty: the data
// root); a scene is named without its ".xml".
#pragma once

#include "tesk/core/ContentNames.h"

#include <string>

namespace tesk {

// Whether the file the use names (its name followed by extension, joined to its scope) is in
// the game's files: kFound, else kMissing with where "(no file <path>)".
NameFound FindNamedFile(const NameUse& use, const char* extension, std::string& where);

void DefineFileNames(NameResolver& names);

} // namespace tesk
