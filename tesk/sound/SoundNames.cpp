// The lookups of sounds and music that content names.
#include "tesk/sound/SoundNames.h"

#include "tesk/core/NameKinds.h"
#include "tesk/sound/Sound.h"

namespace tesk::sound {

namespace {

// Joins a name's scope and name into one path and asks Sound::FindNamed for it; on a miss, the
// text in where gives the joined path and the extensions expected. DefineSoundNames registers this
// lookup for both name kinds, which differ only in the kind passed.
tesk::NameFound FindSound(const tesk::NameUse& use, int kind, std::string& where)
{
    nstd::string name(use.scope.c_str());
    // Scope "amb" and name "wind" give "amb/wind"; an empty scope adds no slash.
    if (!name.empty() && !name.EndsWith("/") && !name.EndsWith("\\"))
        name += nstd::string("/");
    name += nstd::string(use.name.c_str());
    if (Sound::FindNamed(name, kind))
        return tesk::NameFound::kFound;
    where = std::string("(no file ") + name.c_str() + (kind == kEffect ? ".ogg or .wav)" : ".ogg)");
    return tesk::NameFound::kMissing;
}

} // namespace

void DefineSoundNames(tesk::NameResolver& names)
{
    names.Define(tesk::names::kSound,
                 [](const tesk::NameUse& use, std::string& where) { return FindSound(use, kEffect, where); });
    names.Define(tesk::names::kMusic,
                 [](const tesk::NameUse& use, std::string& where) { return FindSound(use, kMusic, where); });
}

} // namespace tesk::sound
