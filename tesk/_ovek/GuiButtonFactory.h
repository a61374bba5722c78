// Ovek::Gui::ButtonFactory: makes the push button of prototypes of type "Button".
#pragma once

#include "tesk/_ovek/GuiWidgetFactory.h"

namespace Ovek::Gui {

class ButtonFactory : public WidgetFactory
{
public:
    using WidgetFactory::WidgetFactory;
    boost::intrusive_ptr<Fendle::Widget> Create(Proto& proto) override;
    // Makes sure the factory is part of the program.
    static bool Linked();
};

} // namespace Ovek::Gui
