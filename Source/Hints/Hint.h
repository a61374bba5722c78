// Hint: the pointer that shows the player a hint point, flying a particle track from an item
// to its target; Dorrin: the automatic tip pointer, which never flies.
#pragma once

#include "GameObjects/HintPoint.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {
class particle_system_definition;
}

class Hint : public Ovek::GCRefable {
public:
    enum State : int { kIdle = 0, kAppearing = 1, kFlying = 2, kArrived = 3 };

    // Reads "NewHint" and "HintShowView" and the four particle definitions.
    explicit Hint(bool useObject = true);
    ~Hint() override;

    // The four particle definitions by resource id (absent ones are null).
    void SetParticles(const nstd::string& track, const nstd::string& simple, const nstd::string& key,
                      const nstd::string& jump);
    void SetDefinitions(const Ovek::particle_system_definition* track, const Ovek::particle_system_definition* simple,
                        const Ovek::particle_system_definition* key, const Ovek::particle_system_definition* jump);
    // Starts showing the point (after its delay, when it has one).
    void Show(const HintPointPtr& point, bool findListLevel);
    void Update(float seconds);
    // Empties both groups and ends the particles; a point waiting for its delay stays.
    void Reset();
    bool IsNewHint() const { return mUseObject && mNewHint; }

    // The owner draws both over the level.
    Ovek::SGxVecGroup& Group() { return *mGroup; }
    Ovek::SGxVecGroup& JumpGroup() { return *mJumpGroup; }

    int GetState() const { return mState; }
    Ovek::SGxNode* ShownObject() const { return mShownObject.get(); }
    Ovek::SGxPSys* Track() const { return mTrack.get(); }
    Ovek::SGxPSys* StartSpark() const { return mStartSpark.get(); }
    Ovek::SGxPSys* KeySpark() const { return mKeySpark.get(); }
    TVector2<float> Target() const { return mTarget; }
    HintPoint* Pending() const { return mPending.get(); }
    // The point shown last.
    HintPoint* Shown() const { return mShown.get(); }
    float ShowTime() const { return mShowTime; }

protected:
    // The start of the flight.
    virtual void StartTrack();
    void Arrive();

private:
    boost::intrusive_ptr<Ovek::SGxPSys> MakeParticle(const Ovek::particle_system_definition* definition,
                                                     TVector2<float> at, TVector2<float> size);
    void ShowObject(const HintPoint& point);
    void Fly(float seconds);
    void StartFlightNow() { StartTrack(); }

    float mTimer = 0.0f;
    Ovek::SGxNodePtr mShownObject;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mGroup;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mJumpGroup;
    int mState = kIdle;
    float mSlope = 0.0f;
    float mSpeed = 300.5f;
    float mShowTime = 0.8f;
    boost::intrusive_ptr<Ovek::SGxPSys> mTrack, mStartSpark, mKeySpark;
    const Ovek::particle_system_definition* mTrackDef = nullptr;
    const Ovek::particle_system_definition* mSimpleDef = nullptr;
    const Ovek::particle_system_definition* mKeyDef = nullptr;
    const Ovek::particle_system_definition* mJumpDef = nullptr;
    TVector2<float> mStart, mStartSize, mTarget, mTargetSize;
    float mSizeFactor = 1.0f;
    float mStartWaited = 0.0f;
    float mStartDelay = 0.0f;
    HintPointPtr mPending;
    HintPointPtr mShown;
    bool mUseObject;
    bool mNewHint = true;
};

class Dorrin : public Hint {
public:
    // Without the hint object, with the tip particles.
    Dorrin();

    void SetTipTimes(float firstDelay, float period);
    // True when the next tip is due: once after the first delay, then every period.
    bool TipDue(float seconds);

protected:
    void StartTrack() override { Arrive(); }

private:
    float mFirstDelay = 0.0f;
    float mPeriod = 0.0f;
    float mElapsed = 0.0f;
    bool mStarted = false;
};

using HintPtr = boost::intrusive_ptr<Hint>;
