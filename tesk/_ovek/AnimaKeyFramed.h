// Ovek::AnimaKeyFramed<T, U>: an animation given by key frames, U stored, T handed out.
#pragma once

#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/AnimaKeyFramedBase.h"
#include "tesk/_ovek/AnimaOf.h"
#include "tesk/_ovek/FrameToFrame.h"
#include "tesk/_ovek/InterpolatorOf.h"
#include "tesk/_ovek/PlayableActionId.h"
#include "tesk/core/Color.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"

#include <memory>
#include <type_traits>

namespace Ovek {

// One key value as text: a float, four ints, two or three floats, "play"/"stop", an int.
bool SerializeKeyValue(VFS::IOArchive& ar, float& value);
bool SerializeKeyValue(VFS::IOArchive& ar, Color& value);
bool SerializeKeyValue(VFS::IOArchive& ar, TVector2<float>& value);
bool SerializeKeyValue(VFS::IOArchive& ar, Vector3& value);
bool SerializeKeyValue(VFS::IOArchive& ar, PlayableActionId& value);
bool SerializeKeyValue(VFS::IOArchive& ar, int& value);

// Made with no keys and own range (0, 0, "Const", "Const"), then loaded once. The keys
// are evaluated at the control's shown time clamped into the animation's own range.
template <class T, class U = T>
class AnimaKeyFramed : public AnimaOf<T>, public AnimaKeyFramedBase {
    static_assert(std::is_trivially_copyable_v<U>, "key values are stored as bytes");

public:
    explicit AnimaKeyFramed(InterpolatorOf<T, U>* interpolator)
        : AnimaKeyFramedBase(int(sizeof(U))), mInterpolator(interpolator)
    {
    }

    bool load(VFS::IOArchive& ar) override { return loadKeys(ar, this->ownRange()); }

    void getValue(T* target) override
    {
        const int count = keyCount();
        if (count == 0)
            return;
        if (count == 1) {
            KeyValueOf(values()[0], target);
            return;
        }
        const AnimaControl* c = this->control();
        if (!c)
            return;
        const AnimaRange& range = this->ownRange();
        const float x = range.clamp(c->shownTime(), range.start, range.end).time;
        mInterpolator->interpolate(flagsRef(), count, x, times(), values(), target);
    }

    bool serializeValue(VFS::IOArchive& ar, void* value) override
    {
        return SerializeKeyValue(ar, *static_cast<U*>(value));
    }

    const U* values() const { return static_cast<const U*>(valueBytes()); }

private:
    static void KeyValueOf(const U& v, T* out)
    {
        if constexpr (std::is_same_v<T, FrameToFrame>)
            *out = FrameToFrame(v, 0, 0);
        else
            *out = v;
    }
    void keysReplaced() override { mInterpolator->reset(); }

    std::unique_ptr<InterpolatorOf<T, U>> mInterpolator;
};

} // namespace Ovek
