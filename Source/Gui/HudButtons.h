// The heads-up display's buttons that answer button messages, and the belt's lock button.
#pragma once

#include "Gui/GuiNodeButton.h"

// Plays "NeedPhoto" on the message "need", "Init" on any other for its id.
class PhotoButton : public GuiNodeButton, public Ovek::Subscriber<GameEvent_Button> {
public:
    explicit PhotoButton(Gui_ButtonParent* owner);
    using GuiNodeButton::OnEvent;
    void OnEvent(GameEvent_Button& payload) override { OnButton(payload); }
    void OnButton(const GameEvent_Button& payload);
};

// Plays "NewPage" on "new_page", "Init" otherwise.
class DiaryButton : public GuiNodeButton, public Ovek::Subscriber<GameEvent_Button> {
public:
    explicit DiaryButton(Gui_ButtonParent* owner);
    using GuiNodeButton::OnEvent;
    void OnEvent(GameEvent_Button& payload) override { OnButton(payload); }
    void OnButton(const GameEvent_Button& payload);
};

// Plays "TurnOn" on "turn_on", "Init" otherwise.
class FlashLight : public GuiNodeButton, public Ovek::Subscriber<GameEvent_Button> {
public:
    explicit FlashLight(Gui_ButtonParent* owner);
    using GuiNodeButton::OnEvent;
    void OnEvent(GameEvent_Button& payload) override { OnButton(payload); }
    void OnButton(const GameEvent_Button& payload);
};

// Shows its lock state through "Locked" and "UnLocked"; it stores nothing.
class LockButton : public GuiNodeButton {
public:
    explicit LockButton(Gui_ButtonParent* owner) : GuiNodeButton(owner) {}
    void Accept(GuiWidgetVisitor& visitor) override;
    void SetLocked(bool locked);
};
