// Container: a close-up of a level (a box, a drawer, a bag): a framed rectangle over the level
// that shows the objects lying inside and routes the mouse to them through a selection manager
// of its own. The level makes one per description, adds it as a child to open it and removes
// it (after its closing zoom) to close it.
#pragma once

#include "Gui/CommonButtons.h"
#include "GAME/ContainerInfo.h"
#include "GameObjects/GameObj_SelectionManager.h"
#include "GameObjects/GameObjectOwner.h"
#include "Gui/ColorFader.h"
#include "Gui/GuiParents.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxWidget.h"

class GuiNodeButton;
class InfoWindow;
class Level_Board;

class Container : public Ovek::SGxWidget<Fendle::Widget>, public Gui_ButtonParent, public GameObjectCloseUp {
public:
    static constexpr const char* kCloseButtonId = kCommonButtonIds("cont_close");
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr int kFadeAlpha = 160;
    // "Cont_Close_Default_Delay" when the property is missing or not a number.
    static constexpr float kDefaultCloseDelay = 1.0f;

    Container(const ContainerInfoPtr& description, const nstd::string& levelName, Level_Board* level);
    ~Container() override;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Joins the location's carried-object holder and takes the description's name.
    void AttachToLevel(Selected_Obj* holder);
    bool HasObject(const nstd::string& fullName) const;
    // Takes an object of the level: its pictures go under the close-up's scene, the mouse
    // reaches it only through the close-up.
    void AddObject(GameObject& object);
    // With force the close timer is dropped; the closing zoom starts once the timer has run
    // out and the opening zoom has ended.
    void TryClose(bool force);
    // Once every object inside is finished, the opener becomes done (once).
    void CheckAllDone();
    // The close-up goes away: its objects forget it and become done.
    void ResetObjects();
    // The local name of the object under the mouse in the close-up, empty when none.
    nstd::string GetPointedObjectName() const;
    void SetCloseTimer(float seconds) { mCloseTimer = seconds; }
    float GetCloseTimer() const { return mCloseTimer; }
    void SetOwner(GameObject* opener) { mOwner = opener; }
    void RequestDestroy() { mDestroyRequested = true; }
    bool IsDestroyRequested() const { return mDestroyRequested; }

    const ContainerInfoPtr& Description() const { return mInfo; }
    const Fendle::TRect<int>& Rect() const { return mInfo->rect; }
    Ovek::SGxVecGroup* ContentGroup() const { return mContent.get(); }
    const tesk::vector<GameObject*>& Objects() const { return mObjects; }
    GameObj_SelectionManager& SelectionManager() { return *mSelection; }
    const ZoomFader& Fader() const { return mFader; }
    GuiNodeButton* CloseButton() const { return mCloseButton.get(); }

    // ---- GameObjectCloseUp ----
    void ObjectDone(GameObject& object) override;
    int32_t GetLeft() const override { return mInfo->rect.mX; }
    int32_t GetTop() const override { return mInfo->rect.mY; }
    bool IsOpen() const override { return mOpen; }
    const nstd::string& GetName() const override { return mName; }
    GameObject* GetOpener() const override { return mOwner; }
    bool ClosesOnTake() const override { return mInfo->close; }

    // ---- Widget ----
    void AddedToManager(Fendle::WidgetManager* manager) override;
    void RemovedFromManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& g) override;
    void DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y, int dx, int dy) override;
    bool IsPointVisible(int x, int y) override;
    using Fendle::Widget::MouseDown;
    using Fendle::Widget::MouseUp;

    void OnButton(const nstd::string& id) override;

private:
    bool InsideRect(int x, int y) const;

    Level_Board* mLevel;
    boost::intrusive_ptr<InfoWindow> mFrame;
    float mCloseTimer = 0.0f;
    boost::intrusive_ptr<GameObj_SelectionManager> mSelection;
    nstd::string mName;
    GameObject* mOwner = nullptr;
    bool mDoneCheckArmed = false;
    tesk::vector<GameObject*> mObjects;
    bool mDestroyRequested = false;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mContent;
    boost::intrusive_ptr<Ovek::SGxPosition> mContentPosition;
    ContainerInfoPtr mInfo;
    bool mOpen = false;
    boost::intrusive_ptr<GuiNodeButton> mCloseButton;
    ZoomFader mFader;
    bool mFullScreen = false;
};

using ContainerPtr = boost::intrusive_ptr<Container>;
