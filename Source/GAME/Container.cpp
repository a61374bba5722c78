// Container close-ups: opening and closing zooms, the frame and its close button, the mouse
// road to the objects inside, and the end of the close-up once its objects are done.
#include "GAME/Container.h"

#include "Events/ContentError.h"
#include "Events/GameHost.h"
#include "Events/MouseClickEvent.h"
#include "Events/Screen.h"
#include "GAME/Level_Board.h"
#include "GameObjects/GameObject.h"
#include "Gui/CommonButtons.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/InfoWindow.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

#include <algorithm>

namespace {

// Gives empty text both when there are no application properties and when the key is absent, so a
// caller cannot tell the two apart.
nstd::string AppPropText(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr ? props->GetString(key, nstd::string()) : nstd::string();
}

// Read again at each call, so a changed property counts from the next finished close-up. Without
// the property object the delay is 1 second.
float CloseDelay()
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr ? props->GetFloat("Cont_Close_Default_Delay", Container::kDefaultCloseDelay)
                            : Container::kDefaultCloseDelay;
}

// One play of a sound of the manifest; a sound the content does not provide is reported.
void PlayOnce(const char* id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (resources == nullptr)
        return;
    const boost::intrusive_ptr<tesk::sound::Sound> sound = resources->GetSoundIfLoaded(id);
    if (!sound) {
        ReportContentError(nstd::string("the sound ") + id + " is missing or not loaded");
        return;
    }
    if (tesk::sound::SoundInstance* instance = sound->NewInstance()) {
        instance->Play(0.0f, false);
        // Gives up this function's reference once play has started; nothing here keeps a handle by
        // which the sound could be stopped later.
        tesk::sound::ReleaseInstanceRef(instance);
    }
}

} // namespace

// The description must not be null, as its rectangle is read at once and on nearly every later
// call. Full-screen mode is on for any non-empty property text, so even "0" or "false" turns it
// on.
Container::Container(const ContainerInfoPtr& description, const nstd::string&, Level_Board* level)
    : mLevel(level), mSelection(new GameObj_SelectionManager), mContent(new Ovek::SGxVecGroup),
      mInfo(description), mFullScreen(!AppPropText("ContainerFullScreen").empty())
{
    // The widget spans the whole screen although its content fills just the description's
    // rectangle; IsPointVisible decides which points it really takes.
    Resize(0, 0, kScreenWidth, kScreenHeight);
    const Fendle::TRect<int>& rect = mInfo->rect;
    mContentPosition = new Ovek::SGxPosition(
        Vector3(static_cast<float>(rect.mX), static_cast<float>(rect.mY), 0.0f), mContent.get());
    // Objects inside are placed in the close-up's own frame: the mouse is moved there.
    mSelection->SetOriginOffset(TVector2<float>(static_cast<float>(-rect.mX), static_cast<float>(-rect.mY)));
    mFader.SetupFullScreen(Ovek::Color(0, 0, 0, 0), Ovek::Color(0, 0, 0, kFadeAlpha), kFadeSeconds);
    // The dimming from alpha 0 to 160 shows in full-screen mode; otherwise the fader still runs
    // and drives the opening and closing.
    mFader.SetDrawColor(mFullScreen);
    // Integer halves round down: a rectangle at x 200 with width 301 has its centre at 350.
    const ZoomFader::Point centre(static_cast<float>(rect.mX + rect.mWidth / 2),
                                  static_cast<float>(rect.mY + rect.mHeight / 2));
    mFader.SetZoomPoints(centre, ZoomFader::Point(static_cast<float>(mInfo->openStartPos.x),
                                                  static_cast<float>(mInfo->openStartPos.y)));
}

// Objects are unregistered by name through plain pointers, so they must still be alive when the
// close-up is destroyed.
Container::~Container()
{
    for (GameObject* object : mObjects)
        mSelection->RemoveObject(object->GetName());
    mSelection->DetachFromSelectedObj();
}

// The name stays empty until this runs, and the close events carry it, so call this before the
// close-up is opened.
void Container::AttachToLevel(Selected_Obj* holder)
{
    if (holder != nullptr)
        mSelection->AttachTo(holder);
    mName = mInfo->name;
}

bool Container::HasObject(const nstd::string& fullName) const
{
    return std::find(mInfo->objectNames.begin(), mInfo->objectNames.end(), fullName) != mInfo->objectNames.end();
}

void Container::AddObject(GameObject& object)
{
    mSelection->AddObject(&object);
    object.SetSceneGroup(mContent.get());
    // Arms CheckAllDone. A close-up that never got an object stays unarmed; otherwise the "all
    // finished" test, which is true for an empty list, would pass at once.
    mDoneCheckArmed = true;
    mObjects.push_back(&object);
    object.SetContainerObject(this);
}

bool Container::InsideRect(int x, int y) const
{
    const Fendle::TRect<int>& rect = mInfo->rect;
    return x >= rect.mX && x < rect.mX + rect.mWidth && y >= rect.mY && y < rect.mY + rect.mHeight;
}

void Container::TryClose(bool force)
{
    if (force)
        mCloseTimer = 0.0f;
    // A request made while the timer runs is not remembered; the caller has to ask again.
    if (mCloseTimer > 0.0f)
        return;
    // Still zooming (open or shut): the request is dropped.
    if (mFader.IsRunning() || mFader.GetProgress() != 1.0f)
        return;
    // Starts the zoom and no more; UpdateF takes the widget out once the progress is back at 0.
    mFader.FadeOut();
}

void Container::CheckAllDone()
{
    if (!mDoneCheckArmed || mOwner == nullptr)
        return;
    if (!std::all_of(mObjects.begin(), mObjects.end(), [](const GameObject* object) { return object->IsFinished(); }))
        return;
    // Disarmed before the event goes out, so a repeated call reports nothing until another object
    // is added. With no opener set the check stays armed and can still succeed later.
    mDoneCheckArmed = false;
    Ovek::GenerateEvent(GameEvent_setDone{mOwner->GetName(), 0.0f});
}

void Container::ResetObjects()
{
    // Copies: a done reaction may change the list.
    const tesk::vector<GameObject*> objects = mObjects;
    for (GameObject* object : objects) {
        // Holds the object through its own done reaction, which may drop other references to it.
        GameObjectPtr keep(object);
        // Unlinked before the done call, so during its reaction the object no longer points to
        // this close-up.
        object->SetContainerObject(nullptr);
        GameEvent_setDone done{object->GetName(), 0.0f};
        // Calls the object's own handler directly instead of sending the event out to other
        // subscribers.
        static_cast<Ovek::Subscriber<GameEvent_setDone>*>(object)->OnEvent(done);
    }
}

nstd::string Container::GetPointedObjectName() const
{
    const Selectable* hovered = mOpen ? mSelection->GetHoveredObject() : nullptr;
    if (hovered == nullptr)
        return nstd::string();
    const nstd::string name = hovered->GetName();
    // Cuts up to the first dot: "room.key" gives "key", "room.box.key" gives "box.key", and a name
    // without a dot is returned whole.
    const size_t dot = name.find('.');
    return dot == nstd::string::npos ? name : name.SubString(dot + 1);
}

// The argument is not looked at: the whole list is tested again each time, and the close event
// goes out with the delay from CloseDelay.
void Container::ObjectDone(GameObject&)
{
    if (!std::all_of(mObjects.begin(), mObjects.end(), [](const GameObject* object) { return object->IsFinished(); }))
        return;
    Ovek::GenerateEvent(GameEvent_Container{mName, false, CloseDelay(), 0.0f});
}

// ---- Widget ----

void Container::AddedToManager(Fendle::WidgetManager* manager)
{
    if (mOwner != nullptr)
        mOwner->SetContainerOpen(true);
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    const Fendle::TRect<int>& rect = mInfo->rect;
    mFrame = MakeBoxFrame(kBoxIds("CONTAINER"), rect.mWidth, rect.mHeight);
    // A button left from an earlier opening is taken out first, so two are never shown together.
    if (mCloseButton && HasWidget(mCloseButton.get()))
        RemoveWidget(mCloseButton.get());
    mCloseButton = CreateCommonButton(kCloseButtonId, this, rect);
    if (mCloseButton)
        AddWidget(mCloseButton.get());
    mOpen = true;
    PlayOnce("SOUND_CONTAINER_OPEN");
    mFader.FadeIn();
    // Runs last, when the close-up already counts as open and its zoom has started.
    if (mInfo->onOpen)
        mInfo->onOpen->Execute();
}

void Container::RemovedFromManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::RemovedFromManager(manager);
    mFrame.reset();
    if (mCloseButton) {
        if (HasWidget(mCloseButton.get()))
            RemoveWidget(mCloseButton.get());
        mCloseButton.reset();
    }
    PlayOnce("SOUND_CONTAINER_CLOSE");
    mOpen = false;
    mFader.Reset();
    if (mOwner != nullptr)
        mOwner->SetContainerOpen(false);
    if (mInfo->onClose)
        mInfo->onClose->Execute();
}

void Container::UpdateF(float hundredths)
{
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    mSelection->Update();
    // The framework counts in hundredths of a second: 2 becomes 0.02, which takes a close timer of
    // 1.0 down to 0.98.
    const float dt = hundredths * 0.01f;
    if (mCloseTimer > 0.0f)
        mCloseTimer = std::max(0.0f, mCloseTimer - dt);
    mFader.Update(dt);
    // Progress can also be 0 when the opening zoom has just begun; the fading-in test keeps the
    // close-up from being removed then.
    if (!mFader.IsFadingIn() && mFader.GetProgress() <= 0.0f && mParent != nullptr) {
        // The parent may hold the last reference: keep the close-up alive to the end.
        ContainerPtr keep(this);
        mParent->RemoveWidget(this);
        return;
    }
    MarkAllDirty();
}

void Container::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& g)
{
    // Drawn before the base class draws the widget and its children, so the dimming lies beneath
    // the content and the close button.
    mFader.Draw(g);
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, g);
}

void Container::Draw(Fendle::Graphics& g)
{
    const Fendle::TRect<int>& rect = mInfo->rect;
    const Fendle::TRect<int> savedClip = g.GetClipRect();
    // Cuts off objects that reach over the edge. The old clip is put back before the frame is
    // drawn, so the frame may extend beyond the rectangle.
    g.SetClipRect(rect);
    drawScene(g, mContentPosition.get());
    const GameHost* app = GetGameHost();
    mSelection->DrawDebug(g, app != nullptr ? app->HideObjectsMode() : 0, app != nullptr && app->DeveloperInfo());
    g.SetClipRect(savedClip);
    if (mFrame)
        mFrame->DrawAt(g, rect.mX + rect.mWidth / 2, rect.mY + rect.mHeight / 2);
}

bool Container::IsPointVisible(int x, int y)
{
    // Set before the point is accepted or refused, so the selection follows the cursor during the
    // zooms and outside the rectangle too.
    mSelection->SetMousePos(TVector2<float>(static_cast<float>(x), static_cast<float>(y)));
    if (mFader.GetProgress() != 1.0f)
        return false;
    // In full-screen mode outside points are taken as well, which lets MouseDown treat a click
    // there as a wish to close.
    return mFullScreen || InsideRect(x, y);
}

void Container::MouseDown(int x, int y, int button, int clicks)
{
    if (!AnnounceMouseClick(true, x, y, button, clicks))
        return;
    if (!InsideRect(x, y)) {
        TryClose(false);
        return;
    }
    // The click's reaction may remove the close-up, and members are still used after it.
    ContainerPtr keep(this);
    mSelection->MouseDown(TVector2<float>(static_cast<float>(x), static_cast<float>(y)), button);
    // The level gets coordinates local to the rectangle: with its left edge at 200, a click at 250
    // arrives as 50. The selection manager gets screen coordinates, as it has its own origin
    // offset.
    if (mLevel != nullptr)
        mLevel->CallOnMouseDown(x - mInfo->rect.mX, y - mInfo->rect.mY, button, clicks);
}

// There is no rectangle test here, so a button released outside still reaches the selection, and
// the local coordinates passed to the level may be negative.
void Container::MouseUp(int x, int y, int button, int clicks)
{
    if (!AnnounceMouseClick(false, x, y, button, clicks))
        return;
    ContainerPtr keep(this);
    ReportMouseUp(x, y, button,
                  mSelection->MouseUp(TVector2<float>(static_cast<float>(x), static_cast<float>(y)), button));
    if (mLevel != nullptr)
        mLevel->CallOnMouseUp(x - mInfo->rect.mX, y - mInfo->rect.mY, button, clicks);
}

void Container::MouseDrag(int x, int y, int dx, int dy)
{
    mSelection->MouseMove(TVector2<float>(static_cast<float>(x), static_cast<float>(y)),
                          TVector2<float>(static_cast<float>(dx), static_cast<float>(dy)));
}

void Container::MouseEnter()
{
    mSelection->MouseEnter();
    if (mInfo->onMouseEnter)
        mInfo->onMouseEnter->Execute();
}

void Container::MouseLeave()
{
    mSelection->MouseLeave();
    if (mInfo->onMouseLeave)
        mInfo->onMouseLeave->Execute();
}

void Container::OnButton(const nstd::string& id)
{
    if (id != kCloseButtonId)
        return;
    if (mLevel != nullptr && mLevel->Owner() != nullptr)
        mLevel->Owner()->FinishDialogs(false);
    // Asks for closing by event with zero delay, where ObjectDone passes the configured one.
    Ovek::GenerateEvent(GameEvent_Container{mName, false, 0.0f, 0.0f});
}
