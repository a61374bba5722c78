// Object_Container: the visual a level binds to a game object (a loaded scene, a particle
// system or a level animation), reached through one set of operations.
#pragma once

#include "GameObjects/ReactionBlock.h"
#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"

#include <boost/intrusive_ptr.hpp>

// The level's kinds derive from it; the game object uses only these operations.
class Object_Container : public Ovek::GCRefable {
public:
    virtual bool HitTest(float x, float y) const = 0;
    virtual Ovek::SGxNodePtr GetNode() const = 0;
    // A reaction block's "PSys" request; only particle visuals act on it.
    virtual void SetParticleState(const ParticleRequest&) {}
    virtual Vector3 GetPosition() const = 0;
    virtual void SetPosition(const Vector3& position) = 0;
    virtual float GetAngle() const { return 0.0f; }  // radians
    virtual void SetAngle(float) {}
    virtual TVector2<float> GetScale() const { return TVector2<float>(1.0f, 1.0f); }
    virtual void SetScale(TVector2<float>) {}
    virtual int32_t GetFrame() const { return 0; }
    virtual void SetFrame(int32_t) {}
    virtual Fendle::TRect<int32_t> GetRect() const = 0;
    virtual Ovek::SGxNodePtr GetSpriteNode() const { return Ovek::SGxNodePtr(); }
    // Binds an animation container of the object to the visual's channels.
    virtual void BindAnimation(const Ovek::AnimaContainer&) {}

    // True when the node already hangs in the level's scene (the object then adds no
    // colour node of its own).
    bool nodeInLevelScene = false;
};

using Object_ContainerPtr = boost::intrusive_ptr<Object_Container>;
