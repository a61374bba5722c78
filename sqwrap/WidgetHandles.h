// Widgets as borrowed script instances that never dangle: each instance holds a shared
// handle that the widget's destruction clears, so later use is a script error.
#pragma once

#include <squirrel.h>

#include "sqwrap/TypeHead.h"

namespace Fendle {
class WidgetContainer;
}

namespace Sqwrap {

// Pushes the container as an instance of the class of head; null pushes null.
bool PushWidgetHandle(HSQUIRRELVM vm, Fendle::WidgetContainer* container, TypeHead& head);
// The container a handle stands for, or null once it is destroyed.
Fendle::WidgetContainer* ResolveWidgetHandle(void* handle);
// Lets destroyed containers clear their handles.
void InstallWidgetHandles();

} // namespace Sqwrap
