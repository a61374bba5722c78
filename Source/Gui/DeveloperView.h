// The developer's view the widget kit draws by: the game application's hide-objects mode
// (0 normal; 1 draws the clickable shapes and ids of buttons and frames). 0 without an
// application.
#pragma once

int GetHideObjectsMode();
