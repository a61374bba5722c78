// The game's script start: the engine's script API, then the game's own script table.
#pragma once

namespace Sqwrap {
class VM;
}

// Runs once on the program's script host after the application has started: opens the
// machine with the engine's script API and makes the table "Script" that the game's
// script classes are bound into.
void StartScript(Sqwrap::VM& vm);
