// DevelopObjectControl: the developer overlay over the game board that lists an object's
// states, "Links" and "Done" as buttons to force a state or finish the object.
#pragma once

#include "GameObjects/GameObject.h"
#include "Events/Screen.h"
#include "GameObjects/slot.h"

#include <functional>

class DevelopObjectControl : public Fendle::Widget, public SlotInterface {
public:
    DevelopObjectControl(GameObject& object, float mouseX, float mouseY);

    // Who removes the overlay when the developer presses outside its buttons (the game
    // board, which owns it).
    void SetDismiss(std::function<void(DevelopObjectControl&)> dismiss) { mDismiss = std::move(dismiss); }

    void Draw(Fendle::Graphics& g) override;
    void MouseDown(int x, int y, int button, int count) override;
    void OnSlotClicked(slot* clicked) override;

    const tesk::vector<boost::intrusive_ptr<slot>>& Slots() const { return mSlots; }
    slot* SelectedSlot() const { return mSelected; }

private:
    GameObjectPtr mObject;
    tesk::vector<boost::intrusive_ptr<slot>> mSlots;
    slot* mSelected = nullptr;
    boost::intrusive_ptr<Fendle::Font> mFont;
    std::function<void(DevelopObjectControl&)> mDismiss;
};
