// GuiNodeButton: the game's button, drawn by a scene, hit over turned rectangles and
// ellipses, with its reactions as state sets, reporting clicks by id to its owner.
#pragma once

#include "Events/GameEventRecords.h"
#include "Gui/BaseAnimaSoundable.h"
#include "Gui/ButtonShape.h"
#include "Gui/GuiParents.h"
#include "Gui/Pauseable.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Path.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/TRect.h"

#include <functional>

class GuiNodeButtonDesc;

class GuiNodeButton : public Ovek::SGxWidget<Fendle::Widget>,
                      public BaseAnimaSoundable,
                      public Pauseable,
                      public Ovek::Subscriber<GameEvent_HideGUIButton> {
public:
    explicit GuiNodeButton(Gui_ButtonParent* owner);
    ~GuiNodeButton() override;

    // Widget operations.
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int count) override;
    void MouseUp(int x, int y, int button, int count) override;
    bool IsPointVisible(int x, int y) override;
    using Fendle::Widget::MouseDown;
    using Fendle::Widget::MouseUp;

    // Reads a "Button" element and builds the button.
    virtual void Load(VFS::IOArchive& archive);
    // The kind's own attributes; none here.
    virtual void ReadExtra(VFS::IOArchive& archive);
    // Draws the transition look while a hide or show runs (the heads-up display calls it).
    virtual void DrawTransition(Fendle::Graphics& graphics);
    // Every text of the button's scene shows the text.
    virtual void SetText(const nstd::string& text);
    using Fendle::Widget::SetText;
    virtual void Accept(GuiWidgetVisitor& visitor);

    // The second half of loading: size, scenes, animation bindings, then state "Init".
    void Init(const tesk::vfs::Path& scenePath, const Fendle::TRect<int>& rect, const tesk::vfs::Path& appearPath,
              const tesk::vfs::Path& hidePath);
    void InitFromDesc(const GuiNodeButtonDesc& desc);
    // A hidden button is invisible and disabled.
    void SetHidden(bool hidden);
    bool IsHidden() const { return mHidden; }
    bool IsTransitionRunning() const { return mTransitionRunning; }

    void OnEvent(GameEvent_HideGUIButton& payload) override { OnHideGUIButton(payload); }
    void OnHideGUIButton(const GameEvent_HideGUIButton& payload);

    const nstd::string& GetId() const { return mIdText; }
    void SetId(const nstd::string& id) { mIdText = id; }
    Gui_ButtonParent* Owner() const { return mOwner; }
    const ButtonShape& Shape() const { return mShape; }
    Ovek::SGxNode* Scene() const { return mScene.get(); }
    Ovek::SGxVisibility* AppearScene() const { return mAppearScene.get(); }
    Ovek::SGxVisibility* HideScene() const { return mHideScene.get(); }

    // Reads the "Collisions" child of a "Button" element into the shape, in the coordinates
    // of a button of that size.
    static void LoadCollisions(VFS::IOArchive& archive, int width, int height, ButtonShape& shape);

    // Offered to the game as a vetoable click before each press and release.
    bool AnnounceClicks = false;
    std::function<void()> UrlAction;

protected:
    // True unless clicks are announced and a listener vetoes this one.
    bool ClickAllowed(int x, int y, int button, int count, bool down);
    // The point (in button coordinates) is on this button as the widget tree's hit test sees it.
    bool IsUnderPointer(int x, int y);
    void StartTransition(bool hide, float rate);
    // The developer overlay of shapes and id (hide-objects mode 1).
    void DrawDeveloperOverlay(Fendle::Graphics& graphics);
    void SetUrl(const nstd::string& url);
    // Looks up the names the button's element gave, its animations in its scene.
    void ResolveNames(const tesk::NameUses& names, const tesk::vfs::Path& scenePath) const;

    nstd::string mIdText;
    boost::intrusive_ptr<Ovek::SGxVisibility> mAppearScene;
    boost::intrusive_ptr<Ovek::SGxVisibility> mHideScene;
    ButtonShape mShape;
    boost::intrusive_ptr<Ovek::SGxPosition> mScene;
    bool mTransitionRunning = false;
    bool mHidden = false;
    float mTransitionLeft = 0.0f;
    Gui_ButtonParent* mOwner = nullptr;
};

// A "Button" element's rectangle (centre x, centre y, width, height) in top-left form.
Fendle::TRect<int> CentredRectToTopLeft(const Fendle::TRect<int>& centred);
