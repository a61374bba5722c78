// The sound node: play requests from its play control, animated volume and pan.
#include "tesk/_ovek/SGxSound.h"

#include "tesk/core/SharedHandle.h"
#include "tesk/sound/SoundInstance.h"

namespace Ovek {

// Keeps at most one live sound instance for the node, reached through a weak handle. Each update
// first lets the play control call start or stop, then locks the handle and writes the animated
// volume and pan. Destruction stops the sound, so it does not play on without its node.
SGxSound::~SGxSound() { stop(); }

void SGxSound::stop() { tesk::sound::StopAndReleaseHandle(mInstance); }

void SGxSound::start()
{
    if (mInstance) {
        if (auto* alive = tesk::mem::SharedHandle::LockAs<tesk::sound::SoundInstance>(mInstance)) {
            // The lock took a reference just to learn that the instance still exists, so it is
            // given back at once.
            tesk::sound::ReleaseInstanceRef(alive);
            return;
        }
    }
    if (!mSound)
        return;
    tesk::sound::SoundInstance* instance = mSound->Play(mLoop);
    if (!instance)
        return;
    // The old instance is gone here, but the node's weak reference to its handle is still held and
    // must go before the pointer is overwritten.
    tesk::sound::SoundInstance::ReleaseRef(mInstance);
    mInstance = instance->Handle();
    tesk::mem::SharedHandle::AddWeak(mInstance);
    // Dropped last: the weak reference taken above keeps the handle usable once this one is gone.
    tesk::sound::ReleaseInstanceRef(instance);
}

void SGxSound::update(float seconds)
{
    PlayableActionId action = PlayableAction_Stop;
    if (mPlayControl.evaluate(seconds, &action)) {
        if (action == PlayableAction_Stop)
            stop();
        else if (action == PlayableAction_Play)
            start();
    }
    if (!mInstance)
        return;
    auto* instance = tesk::mem::SharedHandle::LockAs<tesk::sound::SoundInstance>(mInstance);
    if (!instance)
        return;
    float volume = 1;
    // Without a value from the animator the instance keeps the volume it has; pan works the same
    // way.
    if (mVolume.evaluate(seconds, &volume))
        instance->mVolume = volume;
    float pan = 0;
    if (mPan.evaluate(seconds, &pan))
        instance->mPan = pan;
    tesk::sound::ReleaseInstanceRef(instance);
}

} // namespace Ovek
