// LevelDesc: one "Level" of a location description, the record a level board is built from.
#pragma once

#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

struct LevelDesc {
    // The level's content, in its folder.
    static constexpr const char* kContentFile = "gameobjects.xml";
    nstd::string path;  // the level's name
    nstd::string help_obj;
    nstd::string ambient_list;
    bool popup = false;
    bool can_click = false;
    bool i_spy = false;
    tesk::vector<nstd::string> step_sounds;
    // The description told that the level's folder holds no content file: the level tells
    // it no second time when it is played.
    bool content_told = false;
};
