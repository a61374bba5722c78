// The three kinds of visual a game object can hold.
#include "Misc/ObjectContainers.h"

#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxPointTestVisitor.h"
#include "tesk/_ovek/emitter_shape.h"

#include <cmath>

// ---- SGxObjContainer ----

SGxObjContainer::SGxObjContainer(Ovek::SGxNode* node) : mNode(node)
{
    // The position node is searched for in the tree given; without one the rotation is not made
    // either, and the position and angle methods have nothing to act on.
    Ovek::SGxFindVisitorT<Ovek::SGxPosition> find;
    node->accept(find);
    mPosition = find.result();
    if (!mPosition)
        return;
    // The rotation starts at angle 0 and receives the old child before it takes that child's
    // place, so nothing below is lost.
    mRotation = new Ovek::SGx2dScreenOri(TVector2<float>(1.0f, 0.0f), mPosition->child());
    mPosition->setChild(mRotation.get());
}

bool SGxObjContainer::HitTest(float x, float y) const
{
    Ovek::SGxPointTestVisitor test(TVector2<float>(x, y));
    // The test runs through the whole tree and does not use GetRect.
    mNode->accept(test);
    return test.resultId() > 0;
}

Vector3 SGxObjContainer::GetPosition() const
{
    return mPosition ? mPosition->position() : Vector3(0.0f, 0.0f, 0.0f);
}

void SGxObjContainer::SetPosition(const Vector3& position)
{
    if (mPosition)
        mPosition->setPosition(position);
}

float SGxObjContainer::GetAngle() const
{
    if (!mRotation)
        return 0.0f;
    return std::atan2(mRotation->cosSin().y, mRotation->cosSin().x);
}

void SGxObjContainer::SetAngle(float radians)
{
    if (mRotation)
        mRotation->setAngle(radians);
}

Fendle::TRect<int32_t> SGxObjContainer::GetRect() const
{
    // Without a position node the answer is a fixed rectangle at negative coordinates, ending at
    // -290.
    if (!mPosition)
        return Fendle::TRect<int32_t>(-300, -300, 10, 10);
    const Vector3& at = mPosition->position();
    // The position is the corner, not the centre, and the size is 10 by 10 whatever the node
    // shows.
    return Fendle::TRect<int32_t>(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), 10, 10);
}

void SGxObjContainer::BindAnimation(const Ovek::AnimaContainer& anima)
{
    // Bound at the rotation node, below the position node that SetPosition moves.
    if (mRotation)
        Ovek::AnimaContainer::bind(anima, mRotation.get());
}

// ---- PSysContainer ----

PSysContainer::PSysContainer(Ovek::SGxPosition* node, Ovek::SGxPSys* system, bool hasParent)
    : mNode(node), mSystem(system), mHasParent(hasParent)
{
}

void PSysContainer::SetParticleState(const ParticleRequest& request)
{
    if (!request.set)
        return;
    if (request.play) {
        // mEmitting changes only together with a call to the system, so repeating a request does
        // nothing. A start also needs emission to be stopped or no particle left alive.
        if (!mEmitting && (mSystem->emission_stopped() || mSystem->live_count() == 0)) {
            mSystem->resume_emission();
            mEmitting = true;
        }
    } else if (mEmitting) {
        mSystem->stop_emission();
        mEmitting = false;
    }
}

Fendle::TRect<int32_t> PSysContainer::GetRect() const
{
    const Vector3& at = mNode->position();
    // Width and height carry the centre of the emitter's shape, not a size: a centre of (20, 10)
    // gives 20 and 10, and no shape gives zeros.
    TVector2<float> centre(0.0f, 0.0f);
    if (mSystem->definition().emitter.shape)
        centre = mSystem->definition().emitter.shape->get_centre();
    return Fendle::TRect<int32_t>(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y),
                                  static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y));
}

// ---- BoardAnimaContainer ----

bool BoardAnimaContainer::HitTest(float x, float y) const
{
    // The edges do not count: a rectangle from 250, 100 wide, is hit strictly between 250 and 350.
    // One of zero size, as without an image, is never hit.
    const Fendle::TRect<int32_t> r = mAnima->GetRect();
    return static_cast<float>(r.mX) < x && x < static_cast<float>(r.mX + r.mWidth) && static_cast<float>(r.mY) < y &&
           y < static_cast<float>(r.mY + r.mHeight);
}
