// The factory of "Button" prototypes.
#include "tesk/_ovek/GuiButtonFactory.h"

#include "tesk/_ovek/GuiMyButton.h"

namespace Ovek::Gui {

namespace {

ButtonFactory sButtonFactory("Button");

} // namespace

boost::intrusive_ptr<Fendle::Widget> ButtonFactory::Create(Proto& proto)
{
    return new MyButton(proto);
}

bool ButtonFactory::Linked()
{
    return true;
}

} // namespace Ovek::Gui
