// Ovek::SGxSound: the scene node that starts and stops a sound from an animated play control.
#pragma once

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/PlayableActionId.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxVisitor.h"
#include "tesk/sound/Sound.h"

namespace tesk::mem {
struct SharedHandle;
}

namespace Ovek {

// Updated by the draw walk but draws nothing. The playing instance is reached through a
// weak handle, since the sound device may release it once it has finished.
class SGxSound : public SGxNode {
public:
    SGxSound() = default;
    ~SGxSound() override;
    SGxSound(const SGxSound&) = delete;
    SGxSound& operator=(const SGxSound&) = delete;

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    // Plays or stops by the play control's value, then applies the animated volume and pan
    // to the playing instance.
    void update(float seconds);
    void setSound(tesk::sound::Sound* sound) { mSound = sound; }
    // Nothing while an instance of this node still exists, or without a sound.
    void start();
    // Stops at once, without a fade, and lets the instance go.
    void stop();

    bool loop() const { return mLoop; }
    void setLoop(bool loop) { mLoop = loop; }
    float autoFade() const { return mAutoFade; }
    void setAutoFade(float seconds) { mAutoFade = seconds; }
    tesk::sound::Sound* sound() const { return mSound.get(); }
    tesk::mem::SharedHandle* instanceHandle() const { return mInstance; }

    AnimatorOf<float>& pan() { return mPan; }
    AnimatorOf<float>& volume() { return mVolume; }
    AnimatorOf<PlayableActionId>& playControl() { return mPlayControl; }

private:
    bool mLoop = false;
    // Read from scene files; nothing uses it.
    float mAutoFade = 0;
    AnimatorOf<float> mPan;
    AnimatorOf<float> mVolume;
    AnimatorOf<PlayableActionId> mPlayControl;
    tesk::mem::SharedHandle* mInstance = nullptr; // weak reference
    tesk::sound::SoundRef mSound;
};

} // namespace Ovek
