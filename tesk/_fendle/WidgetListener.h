// Fendle::WidgetListener: commands and notifications that rise through the widget tree.
#pragma once

namespace Fendle {

class Widget;

class WidgetListener {
public:
    virtual ~WidgetListener() = default;
    // A named command; the answer tells whether someone took it.
    virtual bool Command(const char* text, Widget* sender) = 0;
    // A structured notification of a kind with a detail and a payload.
    virtual bool Notify(Widget* sender, int kind, int detail, void* data) = 0;
};

} // namespace Fendle
