// The factory of "Checkbox" prototypes.
#include "tesk/_ovek/GuiCheckboxFactory.h"

#include "tesk/_ovek/GuiMyCheckbox.h"

namespace Ovek::Gui {

namespace {

CheckboxFactory sCheckboxFactory("Checkbox");

} // namespace

boost::intrusive_ptr<Fendle::Widget> CheckboxFactory::Create(Proto& proto)
{
    return new MyCheckbox(proto);
}

bool CheckboxFactory::Linked()
{
    return true;
}

} // namespace Ovek::Gui
