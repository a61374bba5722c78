// The game's script start: the engine's script API, then the game's own script table.
#pragma once

// Runs once on the program's script host after the application has started.
void StartScript();
