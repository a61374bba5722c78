// PlaySceneAnima: plays or stops the animation control found below a path.
#pragma once

#include "tesk/core/nstd_string.h"

namespace Ovek {
class SGxNode;
}

// Rate 0 stops the control; any other rate becomes its play rate (negative plays
// backwards) and starts it. Nothing happens when no control is found.
void PlaySceneAnima(Ovek::SGxNode* start, const nstd::string& path, float rate);
