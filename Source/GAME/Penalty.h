// Penalty: random clicking on a hidden-object level freezes the level for a while.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/GCRefable.h"

class Penalty : public Ovek::GCRefable {
public:
    // The effect scene the penalty shows.
    static constexpr const char* kEffectPath = "objs\\Penalty\\penalty.obj.xml";

    // Reads "Penalty_TimeBetweenMissClick" (3.0), "Penalty_FreezeTime" (5.0) and
    // "Penalty_MissedClickCount" (5); an absent or mistyped key keeps its default.
    Penalty();

    void SetEnabled(bool on);
    void Reset();
    // A release that acted on an object starts the count again.
    void ResetTimer();
    // A left release that acted on nothing; true when a freeze has just started.
    bool OnMissClick();
    void Update(float dt);
    bool IsFrozen() const { return mEnabled && mFrozen; }

    bool IsEnabled() const { return mEnabled; }
    int32_t MissCount() const { return mMissCount; }
    Ovek::SGxNode* Effect() const { return mEffect.get(); }

private:
    void LoadEffect();
    void ReleaseEffect() { mEffect.reset(); }
    void PlayEffect(float rate);

    bool mEnabled = false;
    bool mFrozen = false;
    float mMissTimer = 0.0f;
    float mTimeBetweenMisses = 3.0f;
    float mFreezeTimer = 0.0f;
    float mFreezeTime = 5.0f;
    int32_t mMissCount = 0;
    int32_t mMissesToFreeze = 5;
    Ovek::SGxNodePtr mEffect;
};

using PenaltyPtr = boost::intrusive_ptr<Penalty>;
