// Key objects and their circle menu: opened by a click or by carrying a wanted item, which
// is applied when dropped on its circle, on the ring or on the object.
#include "GameObjects/Key_Obj.h"

#include "GameObjects/GameObj_SelectionManager.h"
#include "GameObjects/HeldPicture.h"
#include "GameObjects/KindAttributes.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707963f;

// Asks only for an image that is already loaded. The result is null when there is no resource
// manager, so callers must cope with a missing picture.
boost::intrusive_ptr<Fendle::Image> LoadedResourceImage(const nstd::string& id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    return resources != nullptr ? resources->GetImageIfLoaded(id) : nullptr;
}

// A point within the radius of the centre; a radius of 0 or less hits nothing.
bool WithinRadius(TVector2<float> point, TVector2<float> centre, float radius)
{
    // Written as a negated comparison so that a NaN radius is turned away together with 0 and
    // negative ones.
    if (!(radius > 0.0f))
        return false;
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    return dx * dx + dy * dy <= radius * radius;
}

} // namespace

// ---- SmallCirle ----

SmallCirle::SmallCirle(const nstd::string& name, const HeldPicture::Source& pictureBase, bool alt, const Vector3& position)
    : mAlt(alt), mName(name), mPictureBase(pictureBase), mPosition(position)
{
}

// A null image gives an empty Picture, and a set sprite means that colour and scale are set too.
// Apply relies on this and checks the sprite alone. The colour starts at alpha 0, so nothing shows
// until Apply has run.
SmallCirle::Picture SmallCirle::MakePicture(Fendle::Image* image)
{
    Picture picture;
    if (image == nullptr)
        return picture;
    picture.sprite = new Ovek::SGxSprite(image);
    picture.colour = new Ovek::SGxSpriteColor(Ovek::Color(255, 255, 255, 0));
    picture.scale = new Ovek::SGxSpriteScale(1.0f, 1.0f);
    picture.sprite->attachFramer(picture.scale);
    picture.sprite->attachFramer(picture.colour);
    return picture;
}

void SmallCirle::Build()
{
    // The suffix goes on a copy: mPictureBase keeps the bare name, so a rebuild after SetFound can
    // choose the other suffix.
    HeldPicture::Source source = mPictureBase;
    source.name += mFound ? "_bc" : "_b";
    mPicture = MakePicture(HeldPicture::LoadImage(source).get());
    nstd::string discId = mFound ? "IMAGE_MENU_FOUND" : "IMAGE_MENU_CIRCLE_SMALL";
    if (mAlt)
        discId += "_ALT";
    mDisc = MakePicture(LoadedResourceImage(discId).get());
    // Set even when an image was missing, so a failed lookup is not repeated on the next visit;
    // only Release leads to another try.
    mBuilt = true;
    Apply(mPicture, -0.002f);
    // The picture sits at -0.002, so the disc changes sides with the found state: -0.001 when
    // found, -0.003 while still wanted. SetAlpha must use the same offsets.
    Apply(mDisc, mFound ? -0.001f : -0.003f);
}

void SmallCirle::Apply(Picture& picture, float depthOffset) const
{
    if (!picture.sprite)
        return;
    picture.sprite->setOffset(Vector3(mPosition.x, mPosition.y, mPosition.z + depthOffset));
    picture.scale->set(mScale, mScale);
    picture.colour->setColor(Ovek::Color(255, 255, 255, std::clamp(static_cast<int32_t>(mAlpha), 0, 255)));
}

// Visits the circle's sprites, building them on the first visit with an alpha above 0. A menu that
// has never been opened therefore builds no circle sprites.
void SmallCirle::accept(Ovek::SGxVisitor& visitor)
{
    if (mAlpha <= 0.0f)
        return;
    if (!mBuilt)
        Build();
    if (mDisc.sprite)
        mDisc.sprite->accept(visitor);
    if (mPicture.sprite)
        mPicture.sprite->accept(visitor);
}

void SmallCirle::SetAlpha(float alpha)
{
    mAlpha = alpha;
    // Before the build only the value is kept, and Build applies it later. At alpha 0 the sprites
    // may stay out of date, because accept skips them.
    if (mBuilt && mAlpha > 0.0f) {
        Apply(mPicture, -0.002f);
        Apply(mDisc, mFound ? -0.001f : -0.003f);
    }
}

void SmallCirle::SetScale(float scale)
{
    mScale = scale;
    // Passing the unchanged alpha again pushes the new scale to both sprites; SetPosition does the
    // same.
    SetAlpha(mAlpha);
}

void SmallCirle::SetPosition(float x, float y)
{
    mPosition.x = x;
    mPosition.y = y;
    SetAlpha(mAlpha);
}

void SmallCirle::SetFound(bool found)
{
    mFound = found;
    // The found state decides both images and the disc's depth, so the sprites are dropped and the
    // next visit builds the right ones.
    Release();
}

void SmallCirle::Release()
{
    mDisc = Picture();
    mPicture = Picture();
    mBuilt = false;
}

// ---- Key_Obj ----

Key_Obj::Key_Obj(int32_t kind) : Collect_Obj(kind)
{
    mHighlight = Ovek::Color(kKeyHighlight);
    // A radius left at 0 here is taken from the menu images in CreateVisuals.
    if (const tesk::AppProps* props = tesk::AppProps::Instance()) {
        mBigRadius = props->GetFloat("Key_ObjBigCircleRadius", 0.0f);
        mSmallRadius = props->GetFloat("Key_ObjSmallCircleRadius", 0.0f);
    }
    Ovek::Generator<GameEvent_isSelected>::Instance().Subscribe(this, 0);
}

Key_Obj::~Key_Obj()
{
    static_cast<Ovek::Subscriber<GameEvent_isSelected>*>(this)->UnsubscribeAll();
}

void Key_Obj::LoadAttributes(VFS::IOArchive& ar, const StringTable* strings)
{
    Collect_Obj::LoadAttributes(ar, strings);
    int angle = mMenuAngle;
    if (VFS::TryReadIntAttr(ar, "angle", angle))
        mMenuAngle = angle;
    TryReadFloatPairAttr(ar, "offset", mOffset);
    float step = mStep;
    // An infinite or NaN step is refused because it would spoil even circle 0: 0 times infinity is
    // NaN, which CircleCentre would pass to cos and sin.
    if (VFS::TryReadFloatAttr(ar, "step", step) && std::isfinite(step))
        mStep = step;
    int radius = mRadius;
    if (VFS::TryReadIntAttr(ar, "rad", radius))
        mRadius = radius;
    VFS::TryReadBoolAttr(ar, "all_simples", mAllSimples);
}

// Only an item on this object's list changes mItemCarried; events for other names leave it as it
// was. While it is true MenuShowing can hold without a click.
void Key_Obj::OnEvent(GameEvent_isSelected& record)
{
    for (const ObjectRef& ref : mSettings.appliedObjects) {
        if (ref.name == record.name) {
            mItemCarried = record.selected;
            return;
        }
    }
}

// Ties the menu's size to its alpha: 0.35 at alpha 0, 0.675 at 127.5 and 1 at 255. CircleCentre
// uses the same factor, so growth, turn and spread stay in step.
float Key_Obj::MenuScale() const
{
    return std::clamp(0.35f + 0.65f * mMenuAlpha / 255.0f, 0.0f, 1.0f);
}

TVector2<float> Key_Obj::MenuCentre() const
{
    const Vector3 p = GetPos();
    return TVector2<float>(p.x + mOffset.x, p.y + mOffset.y);
}

// Circles lie on an arc around the menu centre, mStep radians apart, with angle 0 pointing towards
// smaller y. While the scale k is below 1 the arc is turned back and drawn in. With the defaults,
// circle 0 ends at -60 degrees and radius 103, about (51.5, -89.2) from the centre; at k = 0.35 it
// is 117 degrees further back at a radius of about 25.
TVector2<float> Key_Obj::CircleCentre(size_t index) const
{
    const float k = MenuScale();
    const TVector2<float> m = MenuCentre();
    const float t = static_cast<float>(mMenuAngle) * kRadiansPerDegree + static_cast<float>(index) * mStep +
                    (k - 1.0f) * kPi - kHalfPi;
    const float r = static_cast<float>(static_cast<int32_t>(static_cast<float>(mRadius) + 120.0f * (k - 1.0f)));
    return TVector2<float>(m.x + r * std::cos(t), m.y + r * std::sin(t));
}

// The one test that fading, hits, cursor, tooltip and glow share. It ignores the alpha, so a menu
// that is still fading out already counts as closed.
bool Key_Obj::MenuShowing() const
{
    return (mOpen || mItemCarried) && IsVisible() && IsEnabled() && !mFinished;
}

bool Key_Obj::RingHit(TVector2<float> point) const
{
    // The answer is kept for GetCursorId, which gets no mouse point of its own and so depends on
    // the latest ring test.
    mOverRing = WithinRadius(point, MenuCentre(), mBigRadius);
    return mOverRing;
}

bool Key_Obj::CircleHit(size_t index, TVector2<float> point) const
{
    return WithinRadius(point, CircleCentre(index), mSmallRadius);
}

void Key_Obj::CreateVisuals()
{
    Collect_Obj::CreateVisuals();
    const Vector3 p = GetPos();
    if (boost::intrusive_ptr<Fendle::Image> ring = LoadedResourceImage("IMAGE_MENU_CIRCLE_BIG")) {
        mRing = new Ovek::SGxSprite(ring.get());
        mRing->setOffset(Vector3(p.x + mOffset.x, p.y + mOffset.y, p.z - 1.5f));
        mRingColour = new Ovek::SGxSpriteColor(Ovek::Color(255, 255, 255, 0));
        mRingScale = new Ovek::SGxSpriteScale(0.01f, 0.01f);
        mRing->attachFramer(mRingScale);
        mRing->attachFramer(mRingColour);
        // The visuals may be made again while the menu is open, so the new ring takes over the
        // current alpha and scale instead of starting hidden.
        mRingColour->setColor(Ovek::Color(255, 255, 255, static_cast<int32_t>(mMenuAlpha)));
        mRingScale->set(MenuScale(), MenuScale());
        mGroup->addChild(mRing.get());
        // A configured radius wins over the image. The column count is held to at least 1 to avoid
        // dividing by zero.
        if (mBigRadius == 0.0f)
            mBigRadius = static_cast<float>(ring->GetWidth() / std::max(ring->GetCols(), 1));
    }
    if (mSmallRadius == 0.0f) {
        if (boost::intrusive_ptr<Fendle::Image> found = LoadedResourceImage("IMAGE_MENU_FOUND"))
            mSmallRadius = static_cast<float>(found->GetWidth());
    }
    // The circles are made once and outlive ReleaseVisuals, which drops only their sprites. They
    // follow the order of appliedObjects, and other methods use one index for both lists.
    if (mCircles.empty()) {
        const nstd::string folder = mLevel != nullptr ? mLevel->GetLevelFolder() : nstd::string();
        const float saved = mMenuAlpha;
        // CircleCentre reads mMenuAlpha, so it is set to full for the loop and must be put back
        // afterwards, or the menu would jump open.
        mMenuAlpha = 255.0f;  // the fully open places
        for (size_t i = 0; i < mSettings.appliedObjects.size(); ++i) {
            const ObjectRef& ref = mSettings.appliedObjects[i];
            const TVector2<float> at = CircleCentre(i);
            mCircles.emplace_back(new SmallCirle(ref.name, HeldPicture::Source{folder, ref.path}, ref.alt_img, Vector3(at.x, at.y, p.z - 1.9f)));
        }
        mMenuAlpha = saved;
    }
    for (size_t i = 0; i < mCircles.size(); ++i) {
        mGroup->addChild(mCircles[i].get());
        // The runtime flag of the item marks its circle as found again when the visuals are
        // created.
        if (i < mSettings.appliedObjects.size() && mSettings.appliedObjects[i].runtime)
            mCircles[i]->SetFound(true);
    }
}

void Key_Obj::ReleaseVisuals()
{
    Collect_Obj::ReleaseVisuals();
    mRing.reset();
    // The ring owns both framers, so these pointers must be cleared together with it. The empty
    // mRing also makes Update stop before it would use them.
    mRingColour = nullptr;
    mRingScale = nullptr;
    for (const boost::intrusive_ptr<SmallCirle>& circle : mCircles)
        circle->Release();
}

void Key_Obj::Update(float dt)
{
    // Holds a reference so that the object survives to the end of this method even if the base
    // update leads to its release.
    GameObjectPtr keep(this);
    Collect_Obj::Update(dt);
    const float change = CircleSpeed() * dt;
    // The alpha moves towards open or closed and stops at the ends. With a speed of 510 and a dt
    // of 0.1 the change is 51, so five updates open the menu fully. This runs without a ring too,
    // since hit tests take the circle places from the alpha.
    mMenuAlpha = std::clamp(MenuShowing() ? mMenuAlpha + change : mMenuAlpha - change, 0.0f, 255.0f);
    if (!mRing)
        return;
    const float k = MenuScale();
    const TVector2<float> m = MenuCentre();
    Vector3 offset = mRing->offset();
    offset.x = m.x;
    offset.y = m.y;
    mRing->setOffset(offset);
    mRingColour->setColor(Ovek::Color(255, 255, 255, static_cast<int32_t>(mMenuAlpha)));
    mRingScale->set(k, k);
    for (size_t i = 0; i < mCircles.size(); ++i) {
        const TVector2<float> at = CircleCentre(i);
        mCircles[i]->SetAlpha(mMenuAlpha);
        mCircles[i]->SetScale(k);
        mCircles[i]->SetPosition(at.x, at.y);
    }
}

// With the menu showing, the object's own shape no longer counts: only the ring and the circles
// still wanting an item do. Otherwise the plain HitTest decides.
bool Key_Obj::IsHit(const SelectionState& state) const
{
    if (!IsEnabled())
        return false;
    const TVector2<float> point(state.mouseX, state.mouseY);
    if (!MenuShowing())
        return HitTest(point);
    for (size_t i = 0; i < mCircles.size(); ++i) {
        if (!mCircles[i]->IsFound() && CircleHit(i, point))
            return true;
    }
    return RingHit(point);
}

int32_t Key_Obj::GetCursorId() const
{
    if (MenuShowing() && !mOverRing)
        return -1;
    return mVisibility.cursor;
}

void Key_Obj::GetTooltip(nstd::string& text, TVector2<float> mouse) const
{
    text = mVisibility.tooltip;
    const int32_t x = static_cast<int32_t>(mouse.x);
    const int32_t y = static_cast<int32_t>(mouse.y);
    // A mouse at (0, 0) after cutting to whole numbers is treated as no position, which leaves the
    // object's own tooltip.
    if ((x == 0 && y == 0) || !MenuShowing())
        return;
    const TVector2<float> point(static_cast<float>(x), static_cast<float>(y));
    for (size_t i = 0; i < mCircles.size() && i < mSettings.appliedObjects.size(); ++i) {
        if (CircleHit(i, point)) {
            // On a circle the item's tooltip replaces the object's; at a difficulty other than 0
            // the text is emptied instead.
            text = CurrentDifficulty() == 0 ? mSettings.appliedObjects[i].tooltip : nstd::string();
            return;
        }
    }
}

bool Key_Obj::IsGlowing() const
{
    return Collect_Obj::IsGlowing() && !MenuShowing();
}

// Picks the circle for a carried item. A point on the ring hits whichever circle is being checked,
// so the first unfound one with the name is taken. Off the circles and the ring, the object's own
// shape also accepts the item. With circles A and B and item B carried, a drop on the ring or on
// the object gives 1, but a drop on circle A gives -1.
int32_t Key_Obj::ApplyTarget(const nstd::string& carriedName, TVector2<float> point) const
{
    const bool showing = MenuShowing();
    int32_t candidate = -1;
    bool anyHit = false;
    for (size_t i = 0; i < mCircles.size(); ++i) {
        const bool hit = (showing && CircleHit(i, point)) || RingHit(point);
        // Counted before the name check, so that a found circle or one for another item also
        // blocks the fallback to the object's shape.
        anyHit = anyHit || hit;
        if (mCircles[i]->IsFound() || !mCircles[i]->Names(carriedName))
            continue;
        candidate = static_cast<int32_t>(i);
        if (hit)
            return candidate;
    }
    if (!anyHit && candidate >= 0 && HitTest(point))
        return candidate;
    return -1;
}

bool Key_Obj::CanApply(const nstd::string& carriedName, const SelectionState& state) const
{
    // The point is cut to whole numbers exactly as in OnClick, so both reach the same answer for
    // the same mouse place.
    return ApplyTarget(carriedName, TVector2<float>(std::trunc(state.mouseX), std::trunc(state.mouseY))) >= 0;
}

bool Key_Obj::OnClick(GameObj_SelectionManager& manager, int32_t button)
{
    GameObjectPtr keep(this);
    if (button != 0) {
        if (tesk::gDeveloperMode)
            DebugKill();
        return false;
    }
    Selectable* carried = manager.GetCarried();
    if (carried == nullptr) {
        mOpen = !mOpen;
        RunMouseUp();
        return true;
    }
    // Copied because the name is needed again for the event after Collect_Obj::OnClick has handled
    // the carried item.
    const nstd::string name = carried->GetName();
    const SelectionState& state = manager.GetState();
    const int32_t target = ApplyTarget(name, TVector2<float>(std::trunc(state.mouseX), std::trunc(state.mouseY)));
    if (target < 0)
        return false;
    mCircles[static_cast<size_t>(target)]->SetFound(true);
    // Keeps the menu showing once the item is no longer carried and mItemCarried falls back to
    // false.
    mOpen = true;
    const bool result = Collect_Obj::OnClick(manager, 0);
    Ovek::GenerateEvent(GameEvent_setDone{name, 0.0f});
    return result;
}

void Key_Obj::DebugKill()
{
    if (!tesk::gDeveloperMode)
        return;
    GameObjectPtr keep(this);
    Finish();
    // The loop runs over a copy, so handlers of the events cannot disturb it by changing the list.
    const tesk::vector<ObjectRef> items = mSettings.appliedObjects;
    for (const ObjectRef& ref : items)
        Ovek::GenerateEvent(GameEvent_setDone{ref.name, 0.0f});
}

void Key_Obj::SaveState(ObjectState& record)
{
    Collect_Obj::SaveState(record);
    // Only the open flag is stored; the alpha is not, so after RestoreState Update fades the menu
    // towards the restored state.
    record.KeyIsOpened = mOpen;
}

void Key_Obj::RestoreState(const ObjectState& record)
{
    Collect_Obj::RestoreState(record);
    mOpen = record.KeyIsOpened;
}
