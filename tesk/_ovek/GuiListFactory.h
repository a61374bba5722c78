// Ovek::Gui::ListFactory: makes the list of prototypes of type "List".
#pragma once

#include "tesk/_ovek/GuiWidgetFactory.h"

namespace Ovek::Gui {

class ListFactory : public WidgetFactory
{
public:
    using WidgetFactory::WidgetFactory;
    boost::intrusive_ptr<Fendle::Widget> Create(Proto& proto) override;
    // Makes sure the factory is part of the program.
    static bool Linked();
};

} // namespace Ovek::Gui
