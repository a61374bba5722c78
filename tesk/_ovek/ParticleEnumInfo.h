// The enumerated keys of particle files: blend mode, motion inheritance and cel animation mode.
#pragma once

#include "tesk/core/ContentNames.h"
#include "tesk/core/VfsEnumInfo.h"
#include "tesk/core/VfsFwd.h"

namespace Ovek {

// Names compare exactly. Every name beginning with "add" is additive (1), anything else normal (0).
const VFS::EnumInfo& BlendModeInfo();
// "linked" and "true" link particles to the emitter (1); anything else leaves them free (0).
const VFS::EnumInfo& MotionInheritanceInfo();
// "none" 0, "once" 1, "loop" 2, "pingpong" 3; anything else -1, the cel following the life.
// -1 is written as "none".
const VFS::EnumInfo& AnimationModeInfo();

// The words each of the three is compared with.
inline constexpr tesk::Words kParticleBlendModes{"particle blend mode", "normal, add"};
inline constexpr tesk::Words kMotionInheritances{"motion inheritance", "free, linked, true"};
inline constexpr tesk::Words kParticleAnimationModes{"particle animation mode", "none, once, loop, pingpong"};
// An enumerated attribute: a reader takes the value of the name when present (kept in the
// range), else the default, and tells a name that is none of words at the file and line; a
// writer writes the name when the value differs from the default.
void SerializeEnumAttr(VFS::IOArchive& ar, const char* name, int& value, int defaultValue,
                       const VFS::EnumInfo& info, const tesk::Words& words);

} // namespace Ovek
