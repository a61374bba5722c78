// Test doubles for the object kinds: a level that also offers what the kinds need (its
// router, its jigsaw puzzle, the self-solving flag), a visual with a box and a sprite node,
// and a table of objects under one mouse.
#pragma once

#include "GAME/LevelContent.h"
#include "ObjectTestSupport.h"
#include "Source/Clicks.h"
#include "tesk/_ovek/SGxVecGroup.h"

#include <cmath>

namespace objtest {

class KindLevel : public TestLevel {
public:
    KindLevel() : manager(new GameObj_SelectionManager())
    {
        manager->AttachTo(&holder);
        manager->MouseEnter();
    }
    ~KindLevel() override
    {
        for (const GameObjectPtr& object : objects)
            manager->RemoveObject(object->GetName());
        holder.Drop();
        manager->DetachFromSelectedObj();
    }

    GameObj_SelectionManager* GetSelectionManager() override { return manager.get(); }
    JigsawPuzzleInfo* GetJigsawPuzzleInfo() const override { return jigsaw.get(); }
    bool IsAutoCollectInProgress() const override { return autoCollect; }
    void SetAutoCollectInProgress(bool on) override { autoCollect = on; }
    void RunJigsawPuzzleDone() override { ++jigsawDone; }

    // Reads the object into the level, brings it to its first state, shows it and lets the
    // mouse reach it.
    template <class Kind>
    boost::intrusive_ptr<Kind> Add(const std::string& xml)
    {
        boost::intrusive_ptr<Kind> object(new Kind());
        ReadInto(object, xml, *this);
        object->ResetToFirstState();
        if (object->Collision() != nullptr)
            object->CreateVisuals();  // placed at the centre of its shape
        manager->AddObject(object.get());
        objects.push_back(object);
        return object;
    }
    // Every object's frame.
    void Tick(float dt)
    {
        const std::vector<GameObjectPtr> all = objects;
        for (const GameObjectPtr& object : all)
            object->Update(dt);
    }

    void MoveTo(float x, float y)
    {
        manager->SetMousePos(TVector2<float>(x, y));
        manager->Update();
    }
    bool Click(float x, float y, int32_t button = 0)
    {
        MoveTo(x, y);
        return clicktest::Click(*manager, x, y, button);
    }
    // Press at from, move in steps to to, release there.
    bool Drag(TVector2<float> from, TVector2<float> to, int steps = 1)
    {
        MoveTo(from.x, from.y);
        manager->MouseDown(from, 0);
        TVector2<float> at = from;
        for (int i = 1; i <= steps; ++i) {
            const TVector2<float> next(from.x + (to.x - from.x) * float(i) / float(steps),
                                       from.y + (to.y - from.y) * float(i) / float(steps));
            manager->MouseMove(next, TVector2<float>(next.x - at.x, next.y - at.y));
            at = next;
        }
        return manager->MouseUp(to, 0);
    }

    Selected_Obj holder;
    boost::intrusive_ptr<GameObj_SelectionManager> manager;
    JigsawPuzzleInfoPtr jigsaw;
    bool autoCollect = false;
    int jigsawDone = 0;
    std::vector<GameObjectPtr> objects;
};

// A visual: a box of the given size around its position, turned by its angle, with a
// sprite node when asked for one.
class BoxVisual : public Object_Container {
public:
    BoxVisual(Vector3 position, float width, float height, bool sprite = true)
        : mPosition(position), mWidth(width), mHeight(height)
    {
        if (sprite)
            mSprite = new Ovek::SGxVecGroup();
    }
    bool HitTest(float x, float y) const override
    {
        return std::fabs(x - mPosition.x) < mWidth / 2 && std::fabs(y - mPosition.y) < mHeight / 2;
    }
    Ovek::SGxNodePtr GetNode() const override { return Ovek::SGxNodePtr(new Ovek::SGxVecGroup()); }
    Vector3 GetPosition() const override { return mPosition; }
    void SetPosition(const Vector3& position) override { mPosition = position; }
    float GetAngle() const override { return mAngle; }
    void SetAngle(float radians) override { mAngle = radians; }
    Fendle::TRect<int32_t> GetRect() const override
    {
        return Fendle::TRect<int32_t>(int32_t(mPosition.x - mWidth / 2), int32_t(mPosition.y - mHeight / 2),
                                      int32_t(mWidth), int32_t(mHeight));
    }
    Ovek::SGxNodePtr GetSpriteNode() const override { return mSprite; }

private:
    Vector3 mPosition;
    float mWidth;
    float mHeight;
    float mAngle = 0.0f;
    Ovek::SGxNodePtr mSprite;
};

} // namespace objtest
