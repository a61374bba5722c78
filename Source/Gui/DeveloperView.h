// The developer's view switches the widget kit draws by: the game application's
// hide-objects mode (0 normal; 1 draws the clickable shapes and ids of buttons and frames).
#pragma once

int GetHideObjectsMode();
void SetHideObjectsMode(int mode);
