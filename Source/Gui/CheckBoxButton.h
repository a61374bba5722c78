// CheckBoxButton: a node button that toggles on release; in radio mode a checked box ignores
// clicks.
#pragma once

#include "Gui/GuiNodeButton.h"

class CheckBoxButton : public GuiNodeButton {
public:
    CheckBoxButton(Gui_ButtonParent* owner, Gui_CheckBoxParent* checkBoxParent);

    void MouseUp(int x, int y, int button, int count) override;
    using GuiNodeButton::MouseUp;
    void Accept(GuiWidgetVisitor& visitor) override;

    // Stores the state and plays "Checked" or "unChecked".
    void SetChecked(bool checked);
    bool IsChecked() const { return mChecked; }
    void SetRadio(bool radio) { mRadio = radio; }
    bool IsRadio() const { return mRadio; }

private:
    bool mRadio = false;
    bool mChecked = false;
    Gui_CheckBoxParent* mCheckBoxParent;
};
