// The factory of "List" prototypes.
#include "tesk/_ovek/GuiListFactory.h"

#include "tesk/_ovek/GuiMyList.h"

namespace Ovek::Gui {

namespace {

ListFactory sListFactory("List");

} // namespace

boost::intrusive_ptr<Fendle::Widget> ListFactory::Create(Proto& proto)
{
    return new MyList(proto);
}

bool ListFactory::Linked()
{
    return true;
}

} // namespace Ovek::Gui
