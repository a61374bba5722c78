// The location's light: its ray and orb scenes, aiming, and the flash light's state.
#include "Game/VisualMode/OrbLight.h"

#include "Events/ContentXml.h"
#include "Events/GameEventRecords.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"

#include <cmath>

namespace {

// Keeps a ray stretched between a fixed emitter and the last aimed point, with an orb at that
// point. The constructor builds the node chains once, and AimAt then only changes their scale,
// angle and position. The on/off state is separate: it sends an event and leaves the nodes alone.
constexpr const char* kRayScene = "locations/!Orb/ray.obj.xml";
constexpr const char* kOrbScene = "locations/!Orb/Orb/orb.obj.xml";
// Stands in for a vertical distance of 0, so that the ray's angle stays defined.
constexpr float kTinyHeight = 0.000001f;

} // namespace

OrbLight::OrbLight() : mGroup(new Ovek::SGxVecGroup)
{
    if (const tesk::AppProps* props = tesk::AppProps::Instance()) {
        const int height = props->GetInt("OrbLightHight", -1);
        // -1 means not set and keeps the default height.
        if (height != -1)
            mRayHeight = static_cast<float>(height);
        const Fendle::TPoint<int> emitter = props->GetPoint("OrbEmitterPos", Fendle::TPoint<int>{-1, -1});
        if (emitter.x != -1 || emitter.y != -1)
            mEmitter = {static_cast<float>(emitter.x), static_cast<float>(emitter.y)};
    }
    Ovek::SGxNodePtr ray = LoadSceneTelling(tesk::vfs::Path(kRayScene), "orb's ray scene");
    if (ray) {
        // The scale sits innermost, so the ray is stretched along its own axis before it is turned
        // and moved. If the scene fails to load, these nodes stay null and AimAt moves the orb
        // alone.
        mRayScale = new Ovek::SGx2dScreenScale(TVector2<float>(1.0f, 1.0f), ray.get());
        mRayTurn = new Ovek::SGx2dScreenOri(TVector2<float>(1.0f, 0.0f), mRayScale.get());
        mRayPos = new Ovek::SGxPosition(Vector3(), mRayTurn.get());
        mGroup->addChild(mRayPos.get());
    }
    Ovek::SGxNodePtr orb = LoadSceneTelling(tesk::vfs::Path(kOrbScene), "orb's scene");
    mOrbPos = new Ovek::SGxPosition(Vector3(), orb.get());
    mGroup->addChild(mOrbPos.get());
}

OrbLight::~OrbLight() = default;

void OrbLight::AimAt(TVector2<float> point)
{
    mOrbPos->setPosition(Vector3(point.x, point.y, 0.0f));
    if (mRayScale && mRayTurn && mRayPos) {
        // Screen y grows downward, so mDy is positive above the emitter. Emitter (512, 768) and
        // point (812, 368) give 300 and 400, length 500, scale 500 / 512 and the midpoint (662,
        // 568) as the ray's position.
        mDx = point.x - mEmitter.x;
        mDy = mEmitter.y - point.y;
        if (mDy == 0.0f)
            mDy = kTinyHeight;
        mLength = std::sqrt(mDx * mDx + mDy * mDy);
        const float angle = std::atan2(mDx, mDy);  // 0 points straight up from the emitter
        mRayScale->setScale(TVector2<float>(1.0f, mRayHeight > 0.0f ? mLength / mRayHeight : 1.0f));
        mRayTurn->setAngle(angle);
        mRayPos->setPosition(Vector3(point.x - mDx / 2.0f, point.y + mDy / 2.0f, 0.0f));
    }
    mAimed = point;
}

void OrbLight::SetOn(bool on)
{
    if (on == mOn)
        return;
    // Set before the event goes out, so a listener that asks IsOn gets the new state.
    mOn = on;
    Ovek::GenerateEvent(GameEvent_Button{"flash_light", on ? "turn_on" : "turn_off"});
}
