// The kinds of names the engine's content gives (tesk/core/ContentNames.h): one object each,
// looked up by the layer that owns what they name (the resource manager its images and fonts,
// the sound layer its sounds, the string table its ids), which defines their lookups in
// tesk::GlobalNames() at start. The game's own kinds are in Source/Events/GameNames.h.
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

} // namespace tesk::names
