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
// A cut-scene: its file in the cut-scene folder.
tesk::NameFound FindCutScene(const tesk::NameUse& use, std::string& where);
// A path as an author writes it in a report: with "/" between folders.
std::string WrittenPath(std::string path);
// A file of the game's content; where names the path it lacks. One that is not there is
// remembered, so that the reader that opens it later (a cut-scene played, a help scene shown)
// does not tell it again.
tesk::NameFound FindContentFile(const std::string& path, std::string& where);
// Whether a content file was told missing where a story file names it. Any thread.
bool FileToldMissing(const std::string& path);

} // namespace story_names
