// The listener interfaces through which buttons and dialogs report to their owners, and the
// visitor with which a screen changes some of its buttons by id.
#pragma once

#include "tesk/core/nstd_string.h"

class CheckBoxButton;
class SliderButton;
class LockButton;

class Gui_ButtonParent {
public:
    virtual ~Gui_ButtonParent() = default;
    virtual void OnButton(const nstd::string& id) = 0;
};

class Gui_MenuParent {
public:
    virtual ~Gui_MenuParent() = default;
    virtual void OnMenuAnswer(const nstd::string& answer) = 0;
};

class Gui_CheckBoxParent {
public:
    virtual ~Gui_CheckBoxParent() = default;
    virtual void OnCheckBox(const nstd::string& id, bool checked) = 0;
};

class Gui_SliderParent {
public:
    virtual ~Gui_SliderParent() = default;
    // value 0..1 while the knob moves.
    virtual void OnSliderMove(const nstd::string& id, float value) = 0;
    virtual void OnSliderRelease(const nstd::string& id, float value) = 0;
};

// The owner of a list hears the name of the row the player selected.
class Gui_ListParent {
public:
    virtual ~Gui_ListParent() = default;
    virtual void OnListSelect(const nstd::string& name) = 0;
};

// Buttons that take part call the matching visit when the visitor's id is empty (every
// button) or equals their own.
class GuiWidgetVisitor {
public:
    explicit GuiWidgetVisitor(const nstd::string& controlId = nstd::string()) : mControlId(controlId) {}
    virtual ~GuiWidgetVisitor() = default;

    virtual void VisitSlider(SliderButton&) {}
    virtual void VisitCheckBox(CheckBoxButton&) {}
    virtual void VisitLockButton(LockButton&) {}
    // A fourth kind of button may be visited here; no button of the kit calls it.
    virtual void VisitOther(void*) {}

    bool Matches(const nstd::string& id) const { return mControlId.empty() || mControlId == id; }
    const nstd::string& ControlId() const { return mControlId; }

private:
    nstd::string mControlId;
};

class CheckBoxVisitor : public GuiWidgetVisitor {
public:
    CheckBoxVisitor(const nstd::string& id, bool checked) : GuiWidgetVisitor(id), mChecked(checked) {}
    void VisitCheckBox(CheckBoxButton& button) override;

private:
    bool mChecked;
};

class SliderVisitor : public GuiWidgetVisitor {
public:
    SliderVisitor(const nstd::string& id, float value) : GuiWidgetVisitor(id), mValue(value) {}
    void VisitSlider(SliderButton& button) override;

private:
    float mValue;
};

// The belt's lock buttons define LockButton::SetLocked; this visitor calls it.
class LockButtonVisitor : public GuiWidgetVisitor {
public:
    LockButtonVisitor(const nstd::string& id, bool locked) : GuiWidgetVisitor(id), mLocked(locked) {}
    void VisitLockButton(LockButton& button) override;

private:
    bool mLocked;
};
