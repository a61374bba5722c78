// A name a script hands a native (an object of the level, an image, a sound...) that names
// nothing: told to the author once per place in the script, and the native goes on as it would
// without the thing named.
#pragma once

#include <squirrel.h>

#include <string_view>

namespace Sqwrap {

// The machine whose bound native runs on this thread, or null (WorkCharge's RunningNative).
HSQUIRRELVM RunningNativeMachine();

// Told through the content-error road in the words of tesk::NamesNothing, at the innermost
// script line of the machine whose bound native runs on this thread: "<script>, line <L>:
// <kind> "<name>" names nothing <where>", once per script, line, kind and name (nothing when
// no script runs a native here). Returns whether it was told now.
bool TellScriptNameNamesNothing(std::string_view kind, std::string_view name, std::string_view where);

// Forgets what was told (tests).
void ForgetScriptNamesTold();

} // namespace Sqwrap
