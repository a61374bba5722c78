// Lookups of the names that the game's story files give (tesk/core/ContentNames.h), shared by
// the resolvers of the game structure, the location descriptions and the locations.
#pragma once

#include <string>

#include "tesk/core/ContentNames.h"

namespace story_names {

// A sound of a folder (the use's scope: "./sounds/", "music/"), as the sound layer seeks it:
// kind is tesk::sound::kEffect or kMusic. A name that would leave its folder was refused as it
// was read: not told again.
tesk::NameResolver::Lookup SoundInFolder(int kind);
// A cut-scene: its file in the cut-scene folder. One that is not there is remembered, so that
// playing it later does not tell it again.
tesk::NameFound FindCutScene(const tesk::NameUse& use, std::string& where);
// Whether a file that names the cut-scene was told that it names nothing. Any thread.
bool CutSceneToldMissing(const std::string& name);
// A path as an author writes it in a report: with "/" between folders.
std::string WrittenPath(std::string path);
// A file of the game's content; where names the path it lacks.
tesk::NameFound FindContentFile(const std::string& path, std::string& where);

} // namespace story_names
