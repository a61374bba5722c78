// The saved form of the waiting game events and of the small records an object keeps
// (animation handles, links, jigsaw neighbours, sounds): one attribute routine per record,
// the same for reading, writing and the signature dump. Every routine reports success.
#pragma once

#include "Events/ActionRecords.h"
#include "Events/GameEventRecords.h"
#include "Events/RecordFields.h"
#include "Events/SoundAction.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"

// The saved state of one animation handle of an object.
struct GameAnimaRecord {
    nstd::string id;
    int state = 0;  // 0 no state, 1 paused, 2 running
    float time = 0.0f;
    float play_rate = 1.0f;
};

// The last right or wrong flag a linked object reported.
struct LinkRecord {
    nstd::string name;
    bool right = false;
};

// One neighbour of a jigsaw piece and whether the two are joined.
struct NeighbourRecord {
    nstd::string id;
    Fendle::TPoint<int> point;
    bool connected = false;
};

namespace SavedEvents {

// The records whose saved form is the saved column of their field table
// (Events/RecordFields.h): state changes, done and release and selection events, skip
// points, containers, location state changes, dialogs and task-list entries.
template <class R>
    requires requires { RecordFieldsOf<R>::fields; }
bool Serialize(VFS::IOArchive& ar, R& record)
{
    SerializeSavedFields(ar, record);
    return true;
}

bool Serialize(VFS::IOArchive& ar, AnimaAction& record);
bool Serialize(VFS::IOArchive& ar, SoundAction& record);
bool Serialize(VFS::IOArchive& ar, GameAnimaRecord& record);
bool Serialize(VFS::IOArchive& ar, LinkRecord& record);
bool Serialize(VFS::IOArchive& ar, NeighbourRecord& record);
bool Serialize(VFS::IOArchive& ar, GameEvent_VisualMode& record);
bool Serialize(VFS::IOArchive& ar, GameEvent_JumpLevel& record);
bool Serialize(VFS::IOArchive& ar, GameEvent_BeltPack& record);

// The item routine for a collection of any of these records.
struct Item {
    template <class T>
    bool operator()(VFS::IOArchive& ar, T& record) const
    {
        return Serialize(ar, record);
    }
};

} // namespace SavedEvents
