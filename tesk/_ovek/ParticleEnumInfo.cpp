// The enumerated keys of particle files: blend mode, motion inheritance and cel animation mode.
#include "tesk/_ovek/ParticleEnumInfo.h"

#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <cstring>

namespace Ovek {

namespace {

// Translates between the words in particle files and the integers used at run time. Each
// enumeration has a stateless class giving its range and both directions of the mapping, handed
// out as one shared instance. SerializeEnumAttr works through that common interface, so it needs
// no knowledge of which enumeration it is reading or writing.
class BlendMode final : public VFS::EnumInfo {
public:
    int minValue() const override { return 0; }
    int maxValue() const override { return 1; }
    const char* nameOf(int value) const override
    {
        return value == 1 ? kParticleBlendModes("add") : kParticleBlendModes("normal");
    }
    // Only three characters are compared: "additive" gives 1, while "ad" ends too early and gives
    // 0.
    int valueOf(const char* name) const override { return std::strncmp(name, kParticleBlendModes("add"), 3) == 0 ? 1 : 0; }
};

class MotionInheritance final : public VFS::EnumInfo {
public:
    int minValue() const override { return 0; }
    int maxValue() const override { return 1; }
    const char* nameOf(int value) const override
    {
        return value == 1 ? kMotionInheritances("linked") : kMotionInheritances("free");
    }
    int valueOf(const char* name) const override
    {
        return std::strcmp(name, kMotionInheritances("linked")) == 0 || std::strcmp(name, kMotionInheritances("true")) == 0
                   ? 1
                   : 0;
    }
};

// Index i names the value i; the life mode (-1) has no name of its own.
constexpr const char* kAnimationNames[] = {kParticleAnimationModes("none"), kParticleAnimationModes("once"),
                                           kParticleAnimationModes("loop"), kParticleAnimationModes("pingpong")};
constexpr int kAnimationLife = -1;
constexpr int kAnimationLast = 3;

class AnimationMode final : public VFS::EnumInfo {
public:
    int minValue() const override { return kAnimationLife; }
    int maxValue() const override { return kAnimationLast; }
    const char* nameOf(int value) const override
    {
        // The range test keeps -1 from being used as an index; it shares "none" with 0.
        return value >= 1 && value <= kAnimationLast ? kAnimationNames[value] : kAnimationNames[0];
    }
    int valueOf(const char* name) const override
    {
        for (int i = 0; i <= kAnimationLast; ++i)
            if (std::strcmp(name, kAnimationNames[i]) == 0)
                return i;
        return kAnimationLife;
    }
};

} // namespace

const VFS::EnumInfo& BlendModeInfo()
{
    static const BlendMode info;
    return info;
}

const VFS::EnumInfo& MotionInheritanceInfo()
{
    static const MotionInheritance info;
    return info;
}

const VFS::EnumInfo& AnimationModeInfo()
{
    static const AnimationMode info;
    return info;
}

void SerializeEnumAttr(VFS::IOArchive& ar, const char* name, int& value, int defaultValue,
                       const VFS::EnumInfo& info, const tesk::Words& words)
{
    if (ar.isSaving()) {
        // A default value is left out and comes back through the missing attribute. That is how -1
        // survives saving when it is the default, since its written name "none" reads back as 0.
        if (value == defaultValue || !ar.enterAttrib(name))
            return;
        // Clamping comes before naming: an animation value of 7 becomes 3 and is written
        // "pingpong", where nameOf(7) alone would give "none".
        nstd::string text(info.nameOf(std::clamp(value, info.minValue(), info.maxValue())));
        VFS::SerializeValue(ar.values(), text);
        return;
    }
    nstd::string text;
    value = VFS::ReadWordAttr(ar, name, words, text) ? info.valueOf(text.c_str()) : defaultValue;
    // The default is clamped too, so a blend mode default of 5 would load as 1.
    value = std::clamp(value, info.minValue(), info.maxValue());
}

} // namespace Ovek
