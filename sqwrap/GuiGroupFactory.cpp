// The group widget's factories: one for prototypes without type, one for "Group".
#include "sqwrap/GuiGroupFactory.h"

#include "sqwrap/GuiWidgetWrapper.h"
#include "tesk/_ovek/GuiButtonFactory.h"
#include "tesk/_ovek/GuiCheckboxFactory.h"
#include "tesk/_ovek/GuiListFactory.h"

namespace Ovek::Gui {

namespace {

GroupFactory sUntypedFactory("");
GroupFactory sGroupFactory("Group");

} // namespace

boost::intrusive_ptr<Fendle::Widget> GroupFactory::Create(Proto& proto)
{
    return new WidgetWrapper(proto);
}

bool GroupFactory::Linked()
{
    return ButtonFactory::Linked() && ListFactory::Linked() && CheckboxFactory::Linked();
}

} // namespace Ovek::Gui
