// The visuals a level binds to its game objects: a loaded scene (SGxObjContainer), a
// particle system (PSysContainer) and a level animation (BoardAnimaContainer).
#pragma once

#include "GameObjects/Object_Container.h"
#include "Misc/BoardAnima.h"
#include "tesk/_ovek/SGxPSys.h"

// Lets a game object place, turn and hit-test its visual through the Object_Container interface
// without knowing which kind of visual it has. A loaded scene is handled through nodes kept from
// its graph, a particle system through the position node above it, and a level animation by
// forwarding calls to its BoardAnima. GetNode gives the scene node of whichever visual is held.
class SGxObjContainer : public Object_Container {
public:
    // Puts a rotation node between the scene's first position node and its child.
    explicit SGxObjContainer(Ovek::SGxNode* node);

    bool HitTest(float x, float y) const override;
    Ovek::SGxNodePtr GetNode() const override { return mNode; }
    Vector3 GetPosition() const override;
    void SetPosition(const Vector3& position) override;
    float GetAngle() const override;
    void SetAngle(float radians) override;
    Fendle::TRect<int32_t> GetRect() const override;
    void BindAnimation(const Ovek::AnimaContainer& anima) override;

private:
    // Counted references: these nodes stay alive as long as the container, even if the scene graph
    // lets go of them.
    Ovek::SGxNodePtr mNode;
    boost::intrusive_ptr<Ovek::SGxPosition> mPosition;
    boost::intrusive_ptr<Ovek::SGx2dScreenOri> mRotation;
};

class PSysContainer : public Object_Container {
public:
    // node: the position node over the particle system.
    PSysContainer(Ovek::SGxPosition* node, Ovek::SGxPSys* system, bool hasParent);

    // No point hits a particle system, so a click cannot select an object through this visual.
    bool HitTest(float, float) const override { return false; }
    Ovek::SGxNodePtr GetNode() const override { return mNode; }
    void SetParticleState(const ParticleRequest& request) override;
    // The node itself holds the position and no copy is kept here, so moving the node elsewhere
    // shows at once. mNode must not be null.
    Vector3 GetPosition() const override { return mNode->position(); }
    void SetPosition(const Vector3& position) override { mNode->setPosition(position); }
    Fendle::TRect<int32_t> GetRect() const override;

    bool IsEmitting() const { return mEmitting; }
    bool HasParent() const { return mHasParent; }
    // A borrowed pointer: a caller that may outlive the container needs its own reference.
    Ovek::SGxPSys* System() const { return mSystem.get(); }

private:
    boost::intrusive_ptr<Ovek::SGxPosition> mNode;
    boost::intrusive_ptr<Ovek::SGxPSys> mSystem;
    // True from the start, so a new container counts as emitting before a ParticleRequest has
    // changed it.
    bool mEmitting = true;
    bool mHasParent = false;
};

class BoardAnimaContainer : public Object_Container {
public:
    // anima must not be null, because the forwarding methods below use it without a test.
    explicit BoardAnimaContainer(BoardAnima* anima) : mAnima(anima) {}

    bool HitTest(float x, float y) const override;
    Ovek::SGxNodePtr GetNode() const override { return mAnima->TopNode(); }
    Vector3 GetPosition() const override { return mAnima->GetPos(); }
    void SetPosition(const Vector3& position) override { mAnima->SetPos(position); }
    float GetAngle() const override { return mAnima->GetAngle(); }
    void SetAngle(float radians) override { mAnima->SetAngle(radians); }
    TVector2<float> GetScale() const override { return mAnima->GetScale(); }
    void SetScale(TVector2<float> scale) override { mAnima->SetScale(scale); }
    int32_t GetFrame() const override { return mAnima->GetFrame(); }
    void SetFrame(int32_t frame) override { mAnima->SetFrame(frame); }
    Fendle::TRect<int32_t> GetRect() const override { return mAnima->GetRect(); }
    Ovek::SGxNodePtr GetSpriteNode() const override { return mAnima->Sprite(); }
    void BindAnimation(const Ovek::AnimaContainer& anima) override { mAnima->BindAnima(anima); }

    BoardAnima* Anima() const { return mAnima.get(); }

private:
    BoardAnimaPtr mAnima;
};
