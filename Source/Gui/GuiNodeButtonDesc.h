// GuiNodeButtonDesc: a parsed "Button" element kept to set up several buttons alike.
#pragma once

#include "Gui/BaseAnimaSoundable.h"
#include "Gui/ButtonShape.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Path.h"
#include "tesk/core/TRect.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"

class GuiNodeButtonDesc {
public:
    // Reads the element as a button does: the same attributes, shapes and state sets.
    void Load(VFS::IOArchive& archive);

    nstd::string id;
    tesk::vfs::Path scenePath;
    tesk::vfs::Path appearPath;
    tesk::vfs::Path hidePath;
    nstd::string url;  // read; buttons set up from a description open nothing
    bool defaultDisable = false;
    bool hide = false;
    Fendle::TRect<int> rect;  // top-left form
    ButtonShape shape;        // in button coordinates
    BaseAnimaSoundable states;
    // The names the element gave, looked up by each button set up from it.
    tesk::NameUses names;
};
