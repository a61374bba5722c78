// Ovek::Gui::CheckboxFactory: makes the check box of prototypes of type "Checkbox".
#pragma once

#include "tesk/_ovek/GuiWidgetFactory.h"

namespace Ovek::Gui {

class CheckboxFactory : public WidgetFactory
{
public:
    using WidgetFactory::WidgetFactory;
    boost::intrusive_ptr<Fendle::Widget> Create(Proto& proto) override;
    // Makes sure the factory is part of the program.
    static bool Linked();
};

} // namespace Ovek::Gui
