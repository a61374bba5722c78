// The prototype check box: its notification on change and its answers to requests.
#include "tesk/_ovek/GuiMyCheckbox.h"

#include "tesk/_ovek/GuiNotifyValue.h"
#include "tesk/_ovek/GuiWidgetFactory.h"
#include "tesk/core/Debug.h"
#include "tesk/core/TeskCommon.h"

namespace Ovek::Gui {

// Carries the check box's state both ways as NotifyValue records. The box is its own listener, so
// a change reaches CheckboxChecked, which passes it to the parent. Notify reads or sets the state
// for others; it writes mChecked directly, without calling CheckboxChecked, so the parent gets no
// notification from here.
MyCheckbox::MyCheckbox(Proto& proto) : Fendle::Checkbox(nullptr, nullptr, 0, this), mProto(&proto)
{
    InitWidgetFromProto(proto, *this);
    mId = proto.mIndex;
    mIdText = IntToString(mId);
}

void MyCheckbox::CheckboxChecked(int, bool checked)
{
    if (mId < 0 || mParent == nullptr)
        return;
    // Lives only for this call, so the parent must copy what it keeps.
    NotifyValue value;
    value.tag = NotifyValue::kBool;
    value.boolValue = checked;
    mParent->Notify(this, NotifyValue::kSet, 0, &value);
}

bool MyCheckbox::Notify(Fendle::Widget*, int kind, int, void* data)
{
    const NotifyValue* value = static_cast<const NotifyValue*>(data);
    // Reading accepts kBoolPointer only; the Alt tag works just for setting.
    if (value != nullptr && kind == NotifyValue::kGet && value->tag == NotifyValue::kBoolPointer &&
        value->boolPointer != nullptr) {
        *value->boolPointer = mChecked;
        return true;
    }
    if (value != nullptr && kind == NotifyValue::kSet && SetFromValue(*value))
        return true;
    TESK_ASSERT_NAMED(false, "false");
    return false;
}

bool MyCheckbox::SetFromValue(const NotifyValue& value)
{
    switch (value.tag) {
    case NotifyValue::kBool:
        mChecked = value.boolValue;
        return true;
    case NotifyValue::kBoolPointer:
    case NotifyValue::kBoolPointerAlt:
        // A null pointer leaves the state alone but still counts as handled.
        if (value.boolPointer != nullptr)
            mChecked = *value.boolPointer;
        return true;
    case NotifyValue::kInt:
        // Any nonzero number checks the box, -1 included.
        mChecked = value.intValue != 0;
        return true;
    case NotifyValue::kIntPointer:
    case NotifyValue::kIntPointerAlt:
        if (value.intPointer != nullptr)
            mChecked = *value.intPointer != 0;
        return true;
    default:
        return false;
    }
}

} // namespace Ovek::Gui
