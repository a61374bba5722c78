// Ovek::Gui::MyCheckbox: the check box of GUI prototypes; it tells its parent when it
// changes and answers requests to read or set its state.
#pragma once

#include "tesk/_fendle/Checkbox.h"
#include "tesk/_fendle/CheckboxListener.h"
#include "tesk/_ovek/GuiNotifyValue.h"
#include "tesk/_ovek/GuiProto.h"

namespace Ovek::Gui {

class MyCheckbox : public Fendle::CheckboxListener, public Fendle::Checkbox
{
public:
    explicit MyCheckbox(Proto& proto);

    // The parent hears a set notification with the new state.
    void CheckboxChecked(int id, bool checked) override;
    // Kind 0 with a bool pointer reads the state; kind 1 sets it (data is a NotifyValue).
    bool Notify(Fendle::Widget* sender, int kind, int detail, void* data) override;

    ProtoRef mProto;
    nstd::string mIdText;

private:
    bool SetFromValue(const NotifyValue& value);
};

} // namespace Ovek::Gui
