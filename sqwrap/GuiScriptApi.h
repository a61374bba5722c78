// The "Gui" table of the root script API: the widget classes and the GUI property set.
#pragma once

#include "sqwrap/Object.h"

namespace Sqwrap {

void RegisterGuiScriptApi(const Object& guiTable);

} // namespace Sqwrap
