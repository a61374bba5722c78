// The missed-click penalty.
#include "GAME/Penalty.h"

#include "Events/ContentXml.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/PlaySceneAnima.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>

// Counts clicks that hit nothing and, once enough of them come close together, freezes for a set
// time while an effect scene plays forward; when the time is up the effect plays backward.
// OnMissClick raises the count, and Update runs the gap timer or the freeze timer, never both in
// one call. Both methods do nothing while the penalty is disabled.
Penalty::Penalty()
{
    if (const tesk::AppProps* props = tesk::AppProps::Instance()) {
        mTimeBetweenMisses = props->GetFloat("Penalty_TimeBetweenMissClick", mTimeBetweenMisses);
        mFreezeTime = props->GetFloat("Penalty_FreezeTime", mFreezeTime);
        mMissesToFreeze = props->GetInt("Penalty_MissedClickCount", mMissesToFreeze);
    }
}

void Penalty::SetEnabled(bool on)
{
    // A repeated call with the same value must not reload the effect or cut a running freeze
    // short.
    if (on == mEnabled)
        return;
    mEnabled = on;
    if (on)
        LoadEffect();
    else
        ReleaseEffect();
    Reset();
}

void Penalty::Reset()
{
    mFrozen = false;
    mFreezeTimer = 0.0f;
    ResetTimer();
}

void Penalty::ResetTimer()
{
    mMissCount = 0;
    mMissTimer = -1.0f;
}

bool Penalty::OnMissClick()
{
    if (!mEnabled || mFrozen)
        return false;
    ++mMissCount;
    // With the default of 5, the first four misses each restart the gap timer and the fifth starts
    // the freeze.
    if (mMissCount < mMissesToFreeze) {
        mMissTimer = 0.0f;
        return false;
    }
    ResetTimer();
    mFrozen = true;
    PlayEffect(1.0f);
    return true;
}

void Penalty::Update(float dt)
{
    if (!mEnabled)
        return;
    if (mFrozen) {
        // The max keeps the upper bound from falling below the lower one, which std::clamp does
        // not allow, when the configured time is negative.
        mFreezeTimer = std::clamp(mFreezeTimer + dt, 0.0f, std::max(mFreezeTime, 0.0f));
        if (mFreezeTimer >= mFreezeTime) {
            mFrozen = false;
            mFreezeTimer = 0.0f;
            PlayEffect(-1.0f);
        }
        return;
    }
    if (mMissCount > 0) {
        mMissTimer = std::clamp(mMissTimer + dt, 0.0f, std::max(mTimeBetweenMisses, 0.0f));
        if (mMissTimer >= mTimeBetweenMisses)
            ResetTimer();
    }
}

void Penalty::LoadEffect()
{
    Ovek::SGxNodePtr scene = LoadSceneTelling(tesk::vfs::Path(kEffectPath), "penalty's effect scene");
    if (!scene)
        return;
    if (Fendle::ResourceManager* resources = Fendle::ResourceManager::Get()) {
        if (StringTable* table = resources->GetLoadedStringTable("STR_COMMON")) {
            SGxTextSTVisitor visitor(table, "Penalty");
            scene->accept(visitor);
        }
    }
    mEffect = scene;
}

void Penalty::PlayEffect(float rate)
{
    if (mEffect)
        PlaySceneAnima(mEffect.get(), "anim_penalty", rate);
}
