// The entries of the game flow that the menus and the console start: one place for the
// calls into the flow between screens.
#pragma once

#include "tesk/core/nstd_string.h"

namespace menuflow {

void GoToNextLocation();
bool IsGameListFinished(bool story);
void PlayParallax(const nstd::string& name, bool autoNext, float timeToSkip);
void StartListEntry(int index);
void RestartLocation(bool reset);
void JumpToLevel(int index);

} // namespace menuflow
