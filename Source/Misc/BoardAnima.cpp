// Board animations: the node chain of a level's "Anima", its channels, nesting and position.
#include "Misc/BoardAnima.h"

#include "Events/ContentError.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/SGxGroup.h"
#include "tesk/_ovek/SGxSimpleSpriteRotater.h"
#include "tesk/_ovek/SGxSpriteScale.h"
#include "tesk/_ovek/SGxSpriteSimpleFramer.h"
#include "tesk/_ovek/SGxSpriteTiler.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"

#include <cmath>
#include <cstring>

namespace {

// The seed of the frame players' start positions, set once per program run.
constexpr uint32_t kFrameSeed = 0xDEADDEADu;

// Pivots and speeds shorter than these are treated as none.
constexpr float kMinPivotSquared = 1.0f;
// Compared with the squared length, which saves a square root: a speed of (0.3, 0) gives 0.09 and
// no drift, (0.4, 0) gives 0.16 and drifts.
constexpr float kMinSpeedSquared = 0.1f;

// kOnce and unknown values both fall to the constant clamp.
Ovek::AnimaClampMode ClampOf(int32_t animation)
{
    switch (animation) {
    case AnimaInfo::kLooped:
        return Ovek::AnimaClamp_Looped;
    case AnimaInfo::kPingPong:
        return Ovek::AnimaClamp_PingPong;
    default:
        return Ovek::AnimaClamp_Const;
    }
}

// The channel a track path names, without its leading "./" or ".\".
const char* TrackChannel(const nstd::string& path)
{
    // The result points into the characters of the path, so it is valid only while that string
    // lives unchanged. "./Scale" gives "Scale".
    const char* text = path.c_str();
    if (text[0] == '.' && (text[1] == '/' || text[1] == '\\'))
        text += 2;
    return text;
}

// Whether the image file is there, as written or with an extension the image loader tries.
bool ImageFileThere(const nstd::string& path)
{
    // Lets the constructor tell a file that is absent from one that is there but does not load;
    // only the second is reported here.
    constexpr uint32_t kFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;
    for (const char* extension : {"", ".jpg", ".png", ".ogv"})
        if (tesk::vfs::Resolve((path + extension).c_str(), kFlags))
            return true;
    return false;
}

} // namespace

// The step is added to the sprite's own offset, not to the chain's position: 30 pixels per second
// over 0.5 seconds adds 15. GetPos includes this offset.
void SpriteDrift::update(Ovek::SGxSprite& sprite, float seconds)
{
    Vector3 offset = sprite.offset();
    offset.x += mInfo->speed.x * seconds;
    offset.y += mInfo->speed.y * seconds;
    sprite.setOffset(offset);
}

// One generator, seeded on the first call, serves all animations, so the start position of each
// depends on the order in which they are built.
tesk::Random& BoardAnima::FrameRandom()
{
    static tesk::Random random(kFrameSeed);
    return random;
}

// The chain from the top is position, orientation, an optional pivot shift, then the sprite. The
// order matters: the orientation turns what hangs below it, while the top position stays unturned
// by it.
BoardAnima::BoardAnima(const AnimaInfo& info) : mInfo(&info)
{
    boost::intrusive_ptr<Fendle::Image> image = Fendle::Image::GetImage(info.path);
    // A missing image was told with the level's names, at its line; one that is there and does
    // not load is told here.
    if (!image) {
        if (ImageFileThere(info.path))
            ReportContentErrorIn(info.path, "the image of the animation " + info.name + " does not load");
    } else {
        image->SetDrawMode(info.blend);
        image->SetCels(std::max(info.rows, 1), std::max(info.cols, 1));
    }
    mSprite = new Ovek::SGxSprite(image.get());
    mSprite->setOffset(Vector3(0.0f, 0.0f, 0.0f));
    if (info.invis)
        mSprite->setFlags(mSprite->flags() | Ovek::SGxSprite::kHidden);

    const TVector2<float> pivot = info.pivot;
    Ovek::SGxNode* below = mSprite.get();
    Vector3 top = info.pos;
    // The two shifts cancel while the angle is 0, and a turn goes round the pivot. With pos (100,
    // 50) and pivot (10, 0) the top stands at (110, 50) and the shift of -10 brings the sprite
    // back to (100, 50); at 90 degrees it lies at (110, 40).
    if (pivot.x * pivot.x + pivot.y * pivot.y >= kMinPivotSquared) {
        below = new Ovek::SGxPosition(Vector3(-pivot.x, -pivot.y, 0.0f), mSprite.get());
        top = Vector3(info.pos.x + pivot.x, info.pos.y + pivot.y, info.pos.z);
    }
    TVector2<float> cosSin;
    cosSin.SetFromAngle(info.angle);
    mOri = new Ovek::SGx2dScreenOri(cosSin, below);
    mPosition = new Ovek::SGxPosition(top, mOri.get());

    const float cels = static_cast<float>(std::max(info.rows, 1) * std::max(info.cols, 1));
    auto* framer = new Ovek::SGxSpriteSimpleFramer(info.fps, ClampOf(info.animation));
    // The framer's time counts in cels, as in SetFrame, so the random number is scaled by the cel
    // count: 2 rows of 4 columns multiply it by 8. Animations alike in content thus need not play
    // in step.
    framer->setTime(cels * tesk::RandomNextFloat(FrameRandom()));
    mSprite->attachFramer(framer);
    if (info.speed.x * info.speed.x + info.speed.y * info.speed.y > kMinSpeedSquared)
        mSprite->attachFramer(new SpriteDrift(mInfo));
    // A scale of zero or less attaches no parameter, and GetScale then answers (1, 1).
    if (info.scale > 0.0f)
        mSprite->attachFramer(new Ovek::SGxSpriteScale(info.scale, info.scale));
    if (info.rect.mWidth > 0 && info.rect.mHeight > 0)
        mSprite->attachFramer(new Ovek::SGxSpriteTiler(info.rect, info.tiledist));
    // The rotater needs a type, a period and a sector; if one is missing the sprite gets none. It
    // is a parameter of the sprite, apart from the orientation node that GetAngle reads.
    if (info.rot_type != AnimaInfo::kRotNone && info.rot_period != 0.0f && info.rot_sector != 0.0f) {
        auto* rotater = new Ovek::SGxSimpleSpriteRotater(info.rot_sector, info.rot_phase);
        rotater->setPivot(info.pivot);
        rotater->setPeriod(info.rot_period);
        rotater->setMode(info.rot_type);
        mSprite->attachFramer(rotater);
    }
}

BoardAnima::~BoardAnima() = default;

Vector3 BoardAnima::GetPos() const
{
    // The search starts at the top node of the outermost parent, so the shifts and turns of all
    // parents count. A sprite that is not reached gives the zero position.
    const BoardAnima* outermost = this;
    while (outermost->mParent != nullptr)
        outermost = outermost->mParent;
    GetPosVisitor visitor(mSprite.get());
    outermost->TopNode()->accept(visitor);
    return visitor.found ? visitor.result : Vector3(0.0f, 0.0f, 0.0f);
}

void BoardAnima::SetPos(const Vector3& position)
{
    // The difference is added instead of writing the position itself, because the translation may
    // also carry a pivot or be relative to a parent. With a pivot of 10 and no parent, moving from
    // 100 to 130 takes the translation from 110 to 140.
    const Vector3 current = GetPos();
    Vector3 translation = mPosition->position();
    translation.x += position.x - current.x;
    translation.y += position.y - current.y;
    translation.z += position.z - current.z;
    mPosition->setPosition(translation);
}

float BoardAnima::GetAngle() const
{
    // Only the cosine and sine are kept, so the answer lies between -pi and pi: 270 degrees in the
    // content reads back as about -1.571.
    const TVector2<float>& cosSin = mOri->cosSin();
    return std::atan2(cosSin.y, cosSin.x);
}

void BoardAnima::SetAngle(float radians)
{
    mOri->setAngle(radians);
}

Ovek::SGxSpriteScale* BoardAnima::FindScale() const
{
    // The first scale among the sprite's parameters counts. The node from GetScaleNode is a
    // separate scale and is not looked at here.
    for (Ovek::SGxSpriteParam& param : mSprite->params()) {
        if (auto* scale = dynamic_cast<Ovek::SGxSpriteScale*>(&param))
            return scale;
    }
    return nullptr;
}

Ovek::SGxSpriteSimpleFramer* BoardAnima::FindFramer() const
{
    // The constructor attaches a framer even when fps is 0, so SetFrame normally finds one.
    for (Ovek::SGxSpriteParam& param : mSprite->params()) {
        if (auto* framer = dynamic_cast<Ovek::SGxSpriteSimpleFramer*>(&param))
            return framer;
    }
    return nullptr;
}

TVector2<float> BoardAnima::GetScale() const
{
    const Ovek::SGxSpriteScale* scale = FindScale();
    return scale != nullptr ? TVector2<float>(scale->x(), scale->y()) : TVector2<float>(1.0f, 1.0f);
}

void BoardAnima::SetScale(TVector2<float> scale)
{
    // The scale parameter holds fixed values: a new one takes the old one's place.
    if (Ovek::SGxSpriteScale* old = FindScale())
        mSprite->detachFramer(old);
    // A zero scale is attached here too, unlike in the constructor.
    mSprite->attachFramer(new Ovek::SGxSpriteScale(scale.x, scale.y));
}

int32_t BoardAnima::GetFrameCount() const
{
    return Ovek::SGxSpriteFramer::frameCount(*mSprite);
}

int32_t BoardAnima::GetFrame() const
{
    return mSprite->frame();
}

void BoardAnima::SetFrame(int32_t frame)
{
    // Frames outside the range are ignored: with 8 cels, 0 to 7 are taken.
    if (frame < 0 || frame >= GetFrameCount())
        return;
    // The framer's time moves along with the shown cel, otherwise its next update would go on from
    // the old time.
    if (Ovek::SGxSpriteSimpleFramer* framer = FindFramer())
        framer->setTime(static_cast<float>(frame));
    mSprite->setFrames(static_cast<uint8_t>(frame), 0, 0);
}

Fendle::TRect<int32_t> BoardAnima::GetRect() const
{
    const Fendle::Image* image = mSprite->image();
    const Vector3 at = GetPos();
    if (image == nullptr)
        return Fendle::TRect<int32_t>(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y), 0, 0);
    // The size is that of one cel, without scale or angle, centred on the position. An image of
    // 400 by 200 with 4 columns and 2 rows, at (300, 200), gives a 100 by 100 rectangle from (250,
    // 150).
    const int32_t w = image->GetWidth() / std::max(image->GetCols(), 1);
    const int32_t h = image->GetHeight() / std::max(image->GetRows(), 1);
    return Fendle::TRect<int32_t>(static_cast<int32_t>(at.x) - w / 2, static_cast<int32_t>(at.y) - h / 2, w, h);
}

void BoardAnima::InsertBelowTop(Ovek::SGxLink* link)
{
    // The link takes over the old child before it becomes the child itself. In the other order it
    // would be handed itself as child and the rest of the chain would be cut off. A link inserted
    // later stands above the earlier ones.
    link->setChild(mPosition->child());
    mPosition->setChild(link);
}

Ovek::SGxColor* BoardAnima::GetDiffuseNode(bool create)
{
    // The node starts as opaque white, so that making it does not change the picture. Its null
    // child is filled in by InsertBelowTop.
    if (!mColor && create) {
        mColor = new Ovek::SGxColor(Ovek::Color(255, 255, 255, 255), nullptr);
        InsertBelowTop(mColor.get());
    }
    return mColor.get();
}

Ovek::SGx2dScreenScale* BoardAnima::GetScaleNode(bool create)
{
    // Made at scale (1, 1), which leaves the size alone until a script or track changes it.
    if (!mScale && create) {
        mScale = new Ovek::SGx2dScreenScale(TVector2<float>(1.0f, 1.0f), nullptr);
        InsertBelowTop(mScale.get());
    }
    return mScale.get();
}

Ovek::SGxVisibility* BoardAnima::GetVisibilityNode(bool create)
{
    // Made at 1, fully visible, for the same reason as the neutral colour and scale.
    if (!mVisibility && create) {
        mVisibility = new Ovek::SGxVisibility(1.0f, nullptr);
        InsertBelowTop(mVisibility.get());
    }
    return mVisibility.get();
}

boost::intrusive_ptr<Ovek::AnimaControl> BoardAnima::BindAnima(const Ovek::AnimaContainer& anima)
{
    // The channel nodes are made before the bind, so that the chain handed to it already holds
    // them. Only the start of the channel is compared, so anything after "Scale" in the path does
    // not matter.
    for (const Ovek::AnimaContainer::Entry& entry : anima.entries) {
        const char* channel = TrackChannel(entry.path);
        if (std::strncmp(channel, "Scale", 5) == 0)
            GetScaleNode(true);
        else if (std::strncmp(channel, "Diffuse", 7) == 0)
            GetDiffuseNode(true);
        else if (std::strncmp(channel, "Visibility", 10) == 0)
            GetVisibilityNode(true);
        // "Rotation": the orientation node always exists.
    }
    return Ovek::AnimaContainer::bind(anima, mPosition.get());
}

void BoardAnima::AddNode(Ovek::SGxNode* node)
{
    // The first added node puts a group in the sprite's place in the chain, with the sprite as its
    // first child. The group hangs below the pivot shift, so added nodes turn and move with the
    // chain but do not take the sprite's own offset.
    if (!mAttachments) {
        mAttachments = new Ovek::SGxVecGroup();
        SwapNodeVisitor swap(mSprite.get(), mAttachments.get());
        mPosition->accept(swap);
        mAttachments->addChild(mSprite.get());
    }
    mAttachments->addChild(node);
}

bool BoardAnima::AttachChild(BoardAnima& parent, BoardAnima& child)
{
    // The climb starts at the parent itself, so attaching an animation to itself is refused too. A
    // cycle would make the climb in GetPos endless.
    for (const BoardAnima* above = &parent; above != nullptr; above = above->mParent) {
        if (above == &child)
            return false;
    }
    // There is room for one parent only, so a child that already hangs somewhere is refused.
    if (child.mParent != nullptr)
        return false;
    // A child without local_pos is given in scene coordinates, so the parents' positions are taken
    // off. The sum ends at the first parent that is itself in scene coordinates. A parent at local
    // 10 below one at 100 sums to 110, and a child at 150 gets the translation 40. The records'
    // positions are used, not the nodes' current ones.
    if (!child.mInfo->local_pos) {
        Vector3 sum(0.0f, 0.0f, 0.0f);
        for (const BoardAnima* above = &parent; above != nullptr; above = above->mParent) {
            sum.x += above->mInfo->pos.x;
            sum.y += above->mInfo->pos.y;
            sum.z += above->mInfo->pos.z;
            if (!above->mInfo->local_pos)
                break;
        }
        Vector3 translation = child.mPosition->position();
        translation.x -= sum.x;
        translation.y -= sum.y;
        translation.z -= sum.z;
        child.mPosition->setPosition(translation);
    }
    // This is a plain pointer that holds no reference: the parent must stay alive as long as the
    // child may climb through it.
    child.mParent = &parent;
    parent.AddNode(child.TopNode());
    return true;
}

// ---- GetPosVisitor ----

void GetPosVisitor::visitUnknown(Ovek::SGxNode&)
{
    TESK_LOG << "GetPosVisitor::visitUnknown";
}

void GetPosVisitor::Descend(Ovek::SGxLink& link)
{
    if (!found && link.child() != nullptr)
        link.child()->accept(*this);
}

void GetPosVisitor::visit(Ovek::SGxPosition& node)
{
    if (found)
        return;
    // The position is put back after the descent, so that a sibling in the same group starts from
    // its parent's position and not from this node's.
    const float x = mX, y = mY, z = mZ;
    const Vector3& t = node.position();
    // The translation is turned by the rotation gathered above it: after a quarter turn (10, 0)
    // moves by (0, 10).
    mX += t.x * mCos - t.y * mSin;
    mY += t.x * mSin + t.y * mCos;
    mZ += t.z;
    Descend(node);
    mX = x;
    mY = y;
    mZ = z;
}

// An orientation node turns everything below it: its rotation composes into the
// accumulated one, so a sprite below a turned parent is found where it is drawn.
void GetPosVisitor::visit(Ovek::SGx2dScreenOri& node)
{
    if (found)
        return;
    const float c = mCos, s = mSin;
    const TVector2<float>& r = node.cosSin();
    // This is the sum of two angles written in cosines and sines: 30 degrees above 60 gives cosine
    // 0 and sine 1. The old pair is restored for siblings.
    mCos = c * r.x - s * r.y;
    mSin = s * r.x + c * r.y;
    Descend(node);
    mCos = c;
    mSin = s;
}

void GetPosVisitor::visit(Ovek::SGxGroup& node)
{
    if (!found)
        node.acceptChildren(*this);
}

void GetPosVisitor::visit(Ovek::SGxSprite& node)
{
    // The target is recognised by its address. Once it is found, the other visits return early and
    // the result stays.
    if (found || &node != mTarget)
        return;
    const Vector3& o = node.offset();
    result = Vector3(mX + o.x * mCos - o.y * mSin, mY + o.x * mSin + o.y * mCos, mZ + o.z);
    found = true;
}

// ---- SwapNodeVisitor ----

void SwapNodeVisitor::visitUnknown(Ovek::SGxNode&)
{
    TESK_LOG << "SwapNodeVisitor::visitUnknown";
}

void SwapNodeVisitor::Swap(Ovek::SGxLink& link)
{
    // The visitor's own references keep both nodes alive while the link lets go of one and takes
    // the other. The new node is not entered, so a place already swapped is left alone.
    Ovek::SGxNode* child = link.child();
    if (child == nullptr)
        return;
    if (child == mFrom.get()) {
        link.setChild(mTo.get());
        ++replaced;
    } else if (child != mTo.get()) {
        child->accept(*this);
    }
}
