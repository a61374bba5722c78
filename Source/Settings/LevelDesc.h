// LevelDesc: one "Level" of a location description, the record a level board is built from.
#pragma once

#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

struct LevelDesc {
    nstd::string path;  // the level's name
    nstd::string help_obj;
    nstd::string ambient_list;
    bool popup = false;
    bool can_click = false;
    bool i_spy = false;
    tesk::vector<nstd::string> step_sounds;
};
