// The developer's view switches.
#include "Gui/DeveloperView.h"

#include <atomic>

namespace {
std::atomic<int> gHideObjectsMode{0};
}

int GetHideObjectsMode() { return gHideObjectsMode.load(); }
void SetHideObjectsMode(int mode) { gHideObjectsMode.store(mode); }
