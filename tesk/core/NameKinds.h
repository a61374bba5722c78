// The kinds of names the engine's content gives (tesk/core/ContentNames.h): one object each,
// looked up by the layer that owns what they name (the resource manager its images and fonts,
// the sound layer its sounds, the string table its ids), which defines their lookups in
// tesk::GlobalNames() at start (tesk/_ovek/EngineNames.h says how each is looked up). The game's
// own kinds are in Source/Events/GameNames.h.
//
// A name that is a path (a file, a scene or an animation file named without ".xml", a particle
// file, an image file, a sound or music named without its extension) gives as its use's scope the folder it is
// relative to (empty: the data root); a string id gives the id of its string table
// ("STR_COMMON"). An animation is an animation file unless the reader's resolver says what else
// it names (an animated node of a button's or an object's scene).
#pragma once

#include "tesk/core/ContentNames.h"

namespace tesk::names {

inline constexpr NameKind kImage{"image id", "among the resources"};
inline constexpr NameKind kFont{"font", "among the resources"};
inline constexpr NameKind kSound{"sound", "among the sounds"};
inline constexpr NameKind kMusic{"music", "among the sounds"};
inline constexpr NameKind kAnimation{"animation", "among the animations"};
inline constexpr NameKind kParticleSystem{"particle system", "among the particle files"};
inline constexpr NameKind kCursor{"cursor", "among the cursors"};
inline constexpr NameKind kStringId{"string id", "in the string tables"};
inline constexpr NameKind kFile{"file", "in the game's files"};
inline constexpr NameKind kScene{"scene", "in the game's files"};
inline constexpr NameKind kGuiPrototype{"GUI prototype", "among the GUI prototypes"};
inline constexpr NameKind kWidget{"widget", "in the layout"};
inline constexpr NameKind kImageFile{"image file", "in the game's files"};
inline constexpr NameKind kSceneNode{"node", "in the scene"};
// A path of an animation container's entry: a node of the scene it drives, a channel of it.
inline constexpr NameKind kAnimationSlot{"animation slot", "in the scene it drives"};

} // namespace tesk::names
