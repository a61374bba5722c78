// BoardAnima: a sprite a level places on its scene from an "Anima" description, as a small
// chain of scene nodes with handles on the channels game code and scripts change.
#pragma once

#include "Misc/AnimaInfo.h"
#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/core/Random.h"
#include "tesk/core/TRect.h"

namespace Ovek {
class SGxSpriteSimpleFramer;
class SGxSpriteScale;
}

// Moves a sprite's offset by a constant speed (pixels per second).
class SpriteDrift : public Ovek::SGxSpriteParam {
public:
    explicit SpriteDrift(const AnimaInfo* info) : mInfo(info) {}
    void apply(Ovek::SGxSpriteDrawParams&) override {}
    void update(Ovek::SGxSprite& sprite, float seconds) override;

private:
    const AnimaInfo* mInfo;  // kept by the level content
};

class BoardAnima : public Ovek::GCRefable {
public:
    // Builds the node chain; the record must outlive the animation. A missing image is a
    // content error: the animation then shows nothing.
    explicit BoardAnima(const AnimaInfo& info);
    ~BoardAnima() override;
    BoardAnima(const BoardAnima&) = delete;
    BoardAnima& operator=(const BoardAnima&) = delete;

    // The generator of the frame players' start positions; tests may reseed it.
    static tesk::Random& FrameRandom();

    // The sprite's position in the coordinates of the outermost animation's parent scene.
    Vector3 GetPos() const;
    void SetPos(const Vector3& position);
    float GetAngle() const;  // radians
    void SetAngle(float radians);
    TVector2<float> GetScale() const;
    void SetScale(TVector2<float> scale);
    int32_t GetFrame() const;
    void SetFrame(int32_t frame);
    int32_t GetFrameCount() const;
    Fendle::TRect<int32_t> GetRect() const;

    // The channel node, made first when create is set and it is missing.
    Ovek::SGx2dScreenOri* GetOrientationNode(bool) const { return mOri.get(); }  // always made
    Ovek::SGxColor* GetDiffuseNode(bool create);
    Ovek::SGx2dScreenScale* GetScaleNode(bool create);
    Ovek::SGxVisibility* GetVisibilityNode(bool create);

    // Makes the channel nodes the container's tracks name and binds it below the top node.
    boost::intrusive_ptr<Ovek::AnimaControl> BindAnima(const Ovek::AnimaContainer& anima);
    // Shows the node beside the sprite, under all of the chain's transforms.
    void AddNode(Ovek::SGxNode* node);
    // Nests the child in the parent. False, changing nothing, when the parent is the child
    // or already hangs below it (a "parent" cycle in the content).
    static bool AttachChild(BoardAnima& parent, BoardAnima& child);

    Ovek::SGxNode* TopNode() const { return mPosition.get(); }
    Ovek::SGxSprite* Sprite() const { return mSprite.get(); }
    Ovek::SGxPosition* PositionNode() const { return mPosition.get(); }
    BoardAnima* Parent() const { return mParent; }
    const AnimaInfo& Info() const { return *mInfo; }
    const nstd::string& Name() const { return mInfo->name; }

    // Set by the level: bound to a game object, and the close-up it hangs in.
    bool bound = false;
    bool inContainer = false;

private:
    // Inserts a channel link directly below the top position node.
    void InsertBelowTop(Ovek::SGxLink* link);
    Ovek::SGxSpriteScale* FindScale() const;
    Ovek::SGxSpriteSimpleFramer* FindFramer() const;

    const AnimaInfo* mInfo;
    boost::intrusive_ptr<Ovek::SGxPosition> mPosition;
    boost::intrusive_ptr<Ovek::SGx2dScreenOri> mOri;
    boost::intrusive_ptr<Ovek::SGxSprite> mSprite;
    boost::intrusive_ptr<Ovek::SGxColor> mColor;
    boost::intrusive_ptr<Ovek::SGxVisibility> mVisibility;
    boost::intrusive_ptr<Ovek::SGx2dScreenScale> mScale;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mAttachments;
    BoardAnima* mParent = nullptr;
};

using BoardAnimaPtr = boost::intrusive_ptr<BoardAnima>;

// Finds the accumulated position of a target sprite below a node.
class GetPosVisitor : public Ovek::SGxVisitor {
public:
    explicit GetPosVisitor(const Ovek::SGxSprite* target) : mTarget(target) {}
    GetPosVisitor(const GetPosVisitor&) = delete;
    GetPosVisitor& operator=(const GetPosVisitor&) = delete;

    bool found = false;
    Vector3 result;

    void visitUnknown(Ovek::SGxNode& node) override;
    void visit(Ovek::SGxPSys&) override {}
    void visit(Ovek::SGxSprite& node) override;
    void visit(Ovek::SGxPosition& node) override;
    void visit(Ovek::SGx2dScreenOri& node) override;
    void visit(Ovek::SGx2dScreenScale& node) override { Descend(node); }
    void visit(Ovek::SGxColor& node) override { Descend(node); }
    void visit(Ovek::SGxVisibility& node) override { Descend(node); }
    void visit(Ovek::SGxLink& node) override { Descend(node); }
    void visit(Ovek::SGxGroup& node) override;

private:
    void Descend(Ovek::SGxLink& link);

    const Ovek::SGxSprite* mTarget;
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f;
    float mCos = 1.0f, mSin = 0.0f;
};

// Replaces a node by another wherever a link of the chain holds it.
class SwapNodeVisitor : public Ovek::SGxVisitor {
public:
    SwapNodeVisitor(Ovek::SGxNode* from, Ovek::SGxNode* to) : mFrom(from), mTo(to) {}

    int replaced = 0;

    void visitUnknown(Ovek::SGxNode& node) override;
    void visit(Ovek::SGxPosition& node) override { Swap(node); }
    void visit(Ovek::SGx2dScreenOri& node) override { Swap(node); }
    void visit(Ovek::SGx2dScreenScale& node) override { Swap(node); }
    void visit(Ovek::SGxColor& node) override { Swap(node); }
    void visit(Ovek::SGxVisibility& node) override { Swap(node); }
    void visit(Ovek::SGxLink& node) override { Swap(node); }

private:
    void Swap(Ovek::SGxLink& link);

    Ovek::SGxNodePtr mFrom;
    Ovek::SGxNodePtr mTo;
};
