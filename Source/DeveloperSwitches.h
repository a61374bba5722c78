// Switches the developer console sets and the in-game screen's developer drawing reads.
#pragma once

// The in-game screen and the belt draw the tooltips of every object.
extern bool gShowTooltips;
// Each request shows the sound overlay for one frame; the overlay takes one per frame.
extern int gSoundInfoRequests;
// The music overlay's mode; the overlay keeps it modulo 3.
extern int gAmbientInfoMode;
// Whether "cm:level.openAllContainers" last showed the containers of the current level.
extern bool gContainersShown;
// Whether the developer's list of locations is shown.
extern bool gLocationListShown;
