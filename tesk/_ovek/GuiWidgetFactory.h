// Ovek::Gui::WidgetFactory: makes the widget of one prototype type; the factories form one
// list, filled at start-up, that the widget creation of a prototype searches by type name.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/Widget.h"

namespace Ovek::Gui {

class Proto;

class WidgetFactory
{
public:
    // Pushes the factory at the head of the list.
    explicit WidgetFactory(const char* typeName);
    // Takes the factory out of the list when it is still there.
    virtual ~WidgetFactory();
    WidgetFactory(const WidgetFactory&) = delete;
    WidgetFactory& operator=(const WidgetFactory&) = delete;

    virtual boost::intrusive_ptr<Fendle::Widget> Create(Proto& proto) = 0;

    // The factory of the type name (ASCII letter case ignored), moved to the front of the
    // list; null when none has that name.
    static WidgetFactory* Find(const char* typeName);
    // The type names from the front of the list to its end.
    static const WidgetFactory* First();
    const WidgetFactory* Next() const { return mNext; }
    const char* TypeName() const { return mTypeName; }

private:
    const char* mTypeName;
    WidgetFactory* mNext;
};

// The common attributes of a prototype on its widget: rectangle (-1 where not given),
// finger, disabled, visible and id.
void InitWidgetFromProto(const Proto& proto, Fendle::Widget& widget);

} // namespace Ovek::Gui
