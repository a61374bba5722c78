// ContainerInfo: the description of a container close-up ("Container") in a level's content.
#pragma once

#include "Events/GameEvents.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"

class ContainerInfo : public Ovek::GCRefable {
public:
    // Reads the element: its qualified name, its rectangle (given by its centre), the
    // flags, the open start point and the objects and bundles of its children. Always true.
    bool Load(VFS::IOArchive& ar, const nstd::string& levelName, const nstd::string& levelFolder);

    tesk::vector<nstd::string> objectNames;  // full names, in file order
    nstd::string name;                       // qualified
    Fendle::TRect<int> rect;                 // top-left corner and size on the screen
    Fendle::TPoint<int> openStartPos;        // relative to the centre of rect
    bool close = true;                       // picking up an object inside closes it
    bool openingOnTop = false;               // may open over another close-up
    GameEventsPtr onOpen;
    GameEventsPtr onClose;
    GameEventsPtr onMouseEnter;
    GameEventsPtr onMouseLeave;
};

using ContainerInfoPtr = boost::intrusive_ptr<ContainerInfo>;
