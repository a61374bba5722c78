// Ovek::Gui::GroupFactory: makes the group widget for prototypes of type "Group" or none.
#pragma once

#include "tesk/_ovek/GuiWidgetFactory.h"

namespace Ovek::Gui {

class GroupFactory : public WidgetFactory
{
public:
    using WidgetFactory::WidgetFactory;
    boost::intrusive_ptr<Fendle::Widget> Create(Proto& proto) override;
    // Makes sure the group, button and check-box factories are part of the program.
    static bool Linked();
};

} // namespace Ovek::Gui
