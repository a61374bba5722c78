// The scene-node button: loading, hit test, mouse reactions, hide and show transitions.
#include "Gui/GuiNodeButton.h"

#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/MouseClickEvent.h"
#include "Gui/DeveloperView.h"
#include "Gui/GuiNodeButtonDesc.h"
#include "Gui/LayoutPath.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxTextChangeVisitor.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/core/Debug.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/FileOpenMe.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// Builds a button from its layout element, draws it as a scene and turns mouse input into state
// plays and an id reported to the owner. Load reads the attributes, shapes and state sets and then
// calls Init, which loads the scenes, binds the animations and plays "Init"; InitFromDesc reaches
// the same Init from a description parsed earlier. Hiding takes two routes: SetHidden acts at
// once, while a hide event starts a timed transition that UpdateF ends by calling SetHidden.
// During that time mHidden already holds the target state, though the widget's visibility has not
// changed yet.
constexpr float kDegreesToRadians = 0.017453292f;
// The ordinary read flags of content files.
constexpr uint32_t kReadFlags = 20;


// Texts of the scene are keys of the common string table, when it is loaded.
void TranslateTexts(Ovek::SGxNode& tree)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    StringTable* table = resources ? resources->GetStringTable("STR_COMMON") : nullptr;
    // Without a resource manager or the table, the texts stay as the scene file gave them.
    if (!table)
        return;
    SGxTextSTVisitor translate(table, "STR_COMMON");
    tree.accept(translate);
}


Ovek::Color WithAlpha(uint32_t packed, int alpha)
{
    Ovek::Color color(packed);
    color.a = alpha;
    return color;
}

} // namespace

// Halves are integer divisions: centre (400, 300) with size 100 x 40 gives corner (350, 280), and
// a width of 101 also moves left by 50.
Fendle::TRect<int> CentredRectToTopLeft(const Fendle::TRect<int>& centred)
{
    return Fendle::TRect<int>(centred.mX - centred.mWidth / 2, centred.mY - centred.mHeight / 2, centred.mWidth,
                              centred.mHeight);
}

GuiNodeButton::GuiNodeButton(Gui_ButtonParent* owner) : mOwner(owner)
{
    mId = -1;
    Ovek::Generator<GameEvent_HideGUIButton>::Instance().Subscribe(this, 0);
}

GuiNodeButton::~GuiNodeButton() = default;

// Static, so that GuiNodeButtonDesc can fill a shape without a button. It only adds to the shape;
// the callers supply a full rectangle when nothing was added.
void GuiNodeButton::LoadCollisions(VFS::IOArchive& archive, int width, int height, ButtonShape& shape)
{
    const bool entered = archive.enterSection("Collisions");
    if (entered) {
        ForEachChildElement(archive, [&](VFS::IOArchive& child) {
            const bool rect = child.isTag("CollisionRect");
            // Any other element is told when the collisions are left.
            if (!rect && !child.isTag("CollisionEllipse"))
                return;
            Fendle::TPoint<int> centre;
            VFS::TryReadPointAttr(child, "center", centre);
            float angle = 0.0f;
            VFS::TryReadFloatAttr(child, "angle", angle);
            // Centres in the file are offsets from the button's middle: in a 100 x 40 button, an
            // offset of (10, -5) lands at (60, 15).
            const ButtonShape::Point at(width / 2 + centre.x, height / 2 + centre.y);
            if (rect) {
                Fendle::TPoint<int> size;
                VFS::TryReadPointAttr(child, "wh", size);
                shape.AddRect(at, float(size.x), float(size.y), angle * kDegreesToRadians);
            } else {
                float w = 0.0f, h = 0.0f;
                // An ellipse keeps fractional sizes, while a rectangle's pass through an integer
                // point. Without "wh" both sizes stay 0.
                if (VFS::EnterAttribOf(child, "wh", tesk::kNumber))
                    VFS::SerializeFloatPair(child.values(), w, h);
                shape.AddEllipse(at, w, h, angle * kDegreesToRadians);
            }
        });
    }
    archive.leaveSection();
}

// An empty url leaves UrlAction as it was. Both actions capture their string by value, because
// they run on a later press, when the caller's string may be gone.
void GuiNodeButton::SetUrl(const nstd::string& url)
{
    if (url.empty())
        return;
    if (tesk::vfs::Resolve(url.c_str(), kReadFlags)) {
        UrlAction = [url] { tesk::FileOpenMe(url.c_str(), tesk::kOpenMeResolve | tesk::kOpenMeQuiet); };
        return;
    }
    // Anything else only opens when it is an http(s) link; the shell layer refuses the rest.
    const nstd::string target = tesk::vfs::Path(url).Text();
    UrlAction = [target] { tesk::FileOpenMe(target.c_str(), tesk::kOpenMeQuiet); };
}

void GuiNodeButton::Load(VFS::IOArchive& archive)
{
    // The button's names are looked up once it is built: its animations in its scene, the
    // rest by the engine's lookups.
    tesk::NameUses names;
    tesk::CollectNames collect(names);
    VFS::ReadNameAttr(archive, "id", tesk::kText, mIdText);
    tesk::vfs::Path scenePath, appearPath, hidePath;
    ReadLayoutScene(archive, "obj_path", scenePath);
    ReadLayoutScene(archive, "appear_obj_path", appearPath);
    ReadLayoutScene(archive, "hide_obj_path", hidePath);
    bool disabled = false;
    VFS::TryReadBoolAttr(archive, "default_disable", disabled);
    SetDisabled(disabled);
    Fendle::TRect<int> centred;
    VFS::TryReadRectAttr(archive, "rect", centred);
    const Fendle::TRect<int> rect = CentredRectToTopLeft(centred);
    bool hide = false;
    // Only a true value is applied: SetHidden(false) would also enable the button and so undo
    // default_disable="true" read just above.
    if (VFS::TryReadBoolAttr(archive, "hide", hide) && hide)
        SetHidden(true);
    nstd::string url;
    VFS::ReadNameAttr(archive, "url", tesk::kText, url);
    SetUrl(url);

    // The shapes need the size from "rect", so that attribute has to be read first. The section is
    // then reset before the state sets are read from the same element.
    LoadCollisions(archive, rect.mWidth, rect.mHeight, mShape);
    archive.resetSection();
    ReadExtra(archive);
    LoadStates(archive);

    // A button without collisions is hit over its whole rectangle: 100 x 40 gets one rectangle
    // centred on (50, 20).
    if (mShape.IsEmpty())
        mShape.AddRect(ButtonShape::Point(rect.mWidth / 2, rect.mHeight / 2), float(rect.mWidth),
                       float(rect.mHeight), 0.0f);
    // Init plays a state and binds animations, so the state sets must be loaded by now.
    // ResolveNames follows because it searches mScene, which Init creates.
    Init(scenePath, rect, appearPath, hidePath);
    ResolveNames(names, scenePath);
}

void GuiNodeButton::ResolveNames(const tesk::NameUses& names, const tesk::vfs::Path& scenePath) const
{
    tesk::NameResolver resolver;
    // The lambda refers to scenePath without copying it, which is enough because the resolver ends
    // with this call.
    resolver.Define(tesk::names::kAnimation, [this, &scenePath](const tesk::NameUse& use, std::string& where) {
        return FindAnimation(mScene.get(), scenePath.c_str(), use, where);
    });
    resolver.Resolve(names);
}

void GuiNodeButton::ReadExtra(VFS::IOArchive&) {}

// Takes the rectangle in top-left form, so callers convert a centred one first. A scene that does
// not load leaves its pointer unset, and the drawing and transition code tests for that.
void GuiNodeButton::Init(const tesk::vfs::Path& scenePath, const Fendle::TRect<int>& rect,
                         const tesk::vfs::Path& appearPath, const tesk::vfs::Path& hidePath)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    if (Ovek::SGxNodePtr tree = LoadLayoutScene(scenePath)) {
        TranslateTexts(*tree);
        // The scene's origin goes to the middle of the button, at (50, 20) for 100 x 40, the same
        // point that collision offsets start from.
        mScene = new Ovek::SGxPosition(Vector3(float(rect.mWidth / 2), float(rect.mHeight / 2), 0.0f), tree.get());
    }
    if (Ovek::SGxNodePtr tree = LoadLayoutScene(appearPath))
        mAppearScene = new Ovek::SGxVisibility(1.0f, tree.get());
    if (Ovek::SGxNodePtr tree = LoadLayoutScene(hidePath))
        mHideScene = new Ovek::SGxVisibility(1.0f, tree.get());
    BindAnimas(mScene.get());
    PlayState("Init");
}

// Follows the order of Load with values already parsed. The description is only read, so the next
// button can be set up from it unchanged.
void GuiNodeButton::InitFromDesc(const GuiNodeButtonDesc& desc)
{
    mIdText = desc.id;
    SetDisabled(desc.defaultDisable);
    if (desc.hide)
        SetHidden(true);
    mShape = desc.shape;
    if (mShape.IsEmpty())
        mShape.AddRect(ButtonShape::Point(desc.rect.mWidth / 2, desc.rect.mHeight / 2), float(desc.rect.mWidth),
                       float(desc.rect.mHeight), 0.0f);
    MergeStates(desc.states);
    Init(desc.scenePath, desc.rect, desc.appearPath, desc.hidePath);
    ResolveNames(desc.names, desc.scenePath);
}

// Showing also enables: SetHidden(false) on a button that was disabled for another reason makes it
// clickable again. A caller that wants it shown but disabled must call SetDisabled(true)
// afterwards.
void GuiNodeButton::SetHidden(bool hidden)
{
    mHidden = hidden;
    SetVisible(!hidden);
    SetDisabled(hidden);
}

// Before Init has made the scene, the text is dropped and not kept for later.
void GuiNodeButton::SetText(const nstd::string& text)
{
    if (!mScene)
        return;
    SGxTextChangeVisitor change(text);
    mScene->accept(change);
}

void GuiNodeButton::Accept(GuiWidgetVisitor&) {}

bool GuiNodeButton::ClickAllowed(int x, int y, int button, int count, bool down)
{
    if (!AnnounceClicks)
        return true;
    return AnnounceMouseClick(down, x, y, button, count);
}

void GuiNodeButton::MouseEnter()
{
    Fendle::Widget::MouseEnter();
    PlayState("MouseEnter");
}

void GuiNodeButton::MouseLeave()
{
    Fendle::Widget::MouseLeave();
    PlayState("MouseLeave");
}

// A vetoed press does nothing at all: no capture, no state, no link. The link opens on the press,
// whereas the owner hears of the click on the release.
void GuiNodeButton::MouseDown(int x, int y, int button, int count)
{
    if (!ClickAllowed(x, y, button, count, true))
        return;
    // The release comes back here wherever the pointer is then.
    TakeMouseCapture();
    Fendle::Widget::MouseDown(x, y, button, count);
    PlayState("MouseDown");
    if (UrlAction)
        UrlAction();
}

void GuiNodeButton::MouseUp(int x, int y, int button, int count)
{
    // Capture is dropped before the veto is asked, otherwise a vetoed release would leave the
    // mouse captured by this button.
    DropMouseCapture();
    if (!ClickAllowed(x, y, button, count, false))
        return;
    // The owner may close the dialog that holds this button.
    boost::intrusive_ptr<GuiNodeButton> keep(this);
    const bool over = IsUnderPointer(x, y);
    Fendle::Widget::MouseUp(x, y, button, count);
    PlayState("MouseUp");
    // The owner hears the click only when the release is over this button and the manager has the
    // focus, so dragging off before letting go cancels it.
    if (mOwner && over && mManager && mManager->mHasFocus)
        mOwner->OnButton(mIdText);
    // A release away from the button ends its hover now, not at the next move.
    if (!over && mManager != nullptr)
        mManager->RehupMouse();
}

// Asks the manager which widget is at the point, so a widget lying on top makes this false even
// inside the button's shape. With the origin at (350, 280), local (10, 5) is looked up as (360,
// 285). Without a manager the last hover state answers.
bool GuiNodeButton::IsUnderPointer(int x, int y)
{
    if (mManager == nullptr)
        return mIsOver;
    const Fendle::TPoint<int> origin = GetAbsPos();
    int localX = 0, localY = 0;
    return mManager->GetAnyWidgetAt(origin.x + x, origin.y + y, localX, localY) == this;
}

bool GuiNodeButton::IsPointVisible(int x, int y) { return mShape.HitTest(float(x), float(y)); }

// The state is played on every call, even when the flag does not change.
void GuiNodeButton::SetDisabled(bool disabled)
{
    Fendle::Widget::SetDisabled(disabled);
    PlayState(disabled ? "Disabled" : "Enabled");
}

void GuiNodeButton::UpdateF(float hundredths)
{
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    UpdateSounds(hundredths * 0.01f);
    if (!mTransitionRunning)
        return;
    // The time step comes in hundredths of a second: a step of 5 takes 0.05 s off the time left.
    // At exactly 0 the transition waits for one more update.
    mTransitionLeft -= hundredths * 0.01f;
    if (mTransitionLeft >= 0.0f)
        return;
    // The event changed only mHidden; here visibility and the disabled flag catch up with it.
    SetHidden(mHidden);
    mTransitionRunning = false;
    if (mAppearScene)
        mAppearScene->setAlpha(mHidden ? 0.0f : 1.0f);
    if (mHideScene)
        mHideScene->setAlpha(mHidden ? 1.0f : 0.0f);
}

void GuiNodeButton::OnHideGUIButton(const GameEvent_HideGUIButton& payload)
{
    // A repeated event for the state already aimed at is ignored, but the opposite event during a
    // transition passes, because mHidden holds the target, and starts the other way.
    if (!(payload.id == mIdText) || payload.hide == mHidden)
        return;
    mHidden = payload.hide;
    mTransitionRunning = true;
    StartTransition(payload.hide, 1.0f);
}

// A rate of 0 stops the animations; any other rate plays them from the start of their range.
// Actions whose node or control is not found are skipped.
void GuiNodeButton::StartTransition(bool hide, float rate)
{
    if (mAppearScene)
        mAppearScene->setAlpha(hide ? 0.0f : 1.0f);
    if (mHideScene)
        mHideScene->setAlpha(hide ? 1.0f : 0.0f);
    AnimaSoundSet& set = GetStateSet(hide ? "Hide" : "Appear");
    for (const AnimaAction& action : set.animations) {
        if (!mAppearScene)
            break;
        nstd::string path = action.id;
        Ovek::SGxNode* node = mAppearScene->findNode(path);
        if (!node)
            continue;
        Ovek::SGxFindVisitorT<Ovek::SGxAnimaControl> finder;
        node->accept(finder);
        Ovek::AnimaControl* control = finder.result() ? finder.result()->control() : nullptr;
        if (!control)
            continue;
        if (rate != 0.0f) {
            // This is how long UpdateF waits before it settles the button. With several actions,
            // the last control found decides. With none, the previous value stays, which is 0 on a
            // new button, so the next update that advances time ends the transition.
            mTransitionLeft = control->range().end;
            control->setTime(control->range().start, false);
            control->setRate(rate);
            control->play();
        } else {
            control->stop();
        }
    }
}

// Draw does not call this; whoever draws the button has to call it as well for the transition to
// show.
void GuiNodeButton::DrawTransition(Fendle::Graphics& graphics)
{
    if (mTransitionRunning && mAppearScene && graphics.GetClipRect().mWidth > 0)
        drawScene(graphics, mAppearScene.get());
}

void GuiNodeButton::Draw(Fendle::Graphics& graphics)
{
    Fendle::Widget::Draw(graphics);
    if (mScene && graphics.GetClipRect().mWidth > 0)
        drawScene(graphics, mScene.get());
    DrawDeveloperOverlay(graphics);
}

void GuiNodeButton::DrawDeveloperOverlay(Fendle::Graphics& graphics)
{
    if (GetHideObjectsMode() != 1)
        return;
    mShape.DebugDraw(graphics, WithAlpha(0xFFFF0000u, 20), WithAlpha(0xFFFF0000u, 190));
    if (mIsOver) {
        graphics.SetColor(Ovek::kOpaqueWhite);
        graphics.DrawRect(1, 1, mWidth - 1, mHeight - 1);
        graphics.SetColor(WithAlpha(0xFFFFFFFFu, 190));
        graphics.FillRect(1, 1, mWidth - 1, mHeight - 1);
        Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
        // The id is left out when the font is not there. The previous font is put back afterwards
        // so that later drawing keeps its own.
        if (Fendle::Font* font = resources ? resources->GetFontIfLoaded("FONT_DEVELOP_TEXT_12") : nullptr) {
            Fendle::Font* previous = graphics.GetFont();
            graphics.SetFont(font);
            graphics.SetColor(WithAlpha(0xFFFF0000u, 190));
            // Centres the line by height: 40 with a font height of 12 starts the text at 20 - 6 =
            // 14.
            graphics.DrawStringAligned(Fendle::TRect<int>(0, mHeight / 2 - font->mHeight / 2, mWidth, mHeight),
                                       mIdText.c_str(), -1, 0);
            graphics.SetFont(previous);
        }
    }
    // The colour goes back to white so that the overlay does not tint what is drawn next.
    graphics.SetColor(Ovek::kOpaqueWhite);
}
