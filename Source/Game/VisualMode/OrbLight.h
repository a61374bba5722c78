// OrbLight: the light of a location played in the dark: a ray from a fixed emitter to the
// cursor with an orb at its end, and the flash light's on/off state.
#pragma once

#include "Events/Screen.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TVector2.h"

#include <boost/intrusive_ptr.hpp>

class OrbLight : public Ovek::GCRefable {
public:
    // Reads "OrbLightHight" and "OrbEmitterPos" and loads the ray and orb scenes.
    OrbLight();
    ~OrbLight() override;

    // Points the ray at the point and puts the orb there.
    void AimAt(TVector2<float> point);
    // Reports a change to the flash-light button.
    void SetOn(bool on);
    bool IsOn() const { return mOn; }

    // The location board draws it over the level.
    Ovek::SGxVecGroup& Group() { return *mGroup; }
    TVector2<float> Aimed() const { return mAimed; }
    TVector2<float> Emitter() const { return mEmitter; }
    float Length() const { return mLength; }
    Ovek::SGx2dScreenScale* RayScale() const { return mRayScale.get(); }
    Ovek::SGx2dScreenOri* RayTurn() const { return mRayTurn.get(); }
    Ovek::SGxPosition* RayPos() const { return mRayPos.get(); }
    Ovek::SGxPosition* OrbPos() const { return mOrbPos.get(); }

private:
    float mLength = 0.0f;
    float mDx = 0.0f;
    float mDy = 0.0f;
    float mRayHeight = 512.0f;
    TVector2<float> mEmitter{kScreenWidth / 2.0f, float(kScreenHeight)};
    TVector2<float> mAimed;
    bool mOn = false;
    boost::intrusive_ptr<Ovek::SGx2dScreenScale> mRayScale;
    boost::intrusive_ptr<Ovek::SGx2dScreenOri> mRayTurn;
    boost::intrusive_ptr<Ovek::SGxPosition> mRayPos;
    boost::intrusive_ptr<Ovek::SGxPosition> mOrbPos;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mGroup;
};

using OrbLightPtr = boost::intrusive_ptr<OrbLight>;
