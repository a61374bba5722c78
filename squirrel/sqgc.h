// Cycle collector interface: marking helpers used by every collectable type.
#pragma once
#include "sqobject.h"

// Marks o and queues it for a visit of its children.
void GCMarkObject(SQCollectable *o, SQCollectable **worklist);
// Marks the value when it refers to a collectable object.
void GCMarkValue(const SQObject &o, SQCollectable **worklist);
// Runs a full collection; returns how many unreachable objects were freed. With charged, the
// objects and values it looks at are charged to that thread's running call as it goes, and a
// charge that stops the call ends the collection: -1, nothing freed or marked (or, past the
// marking, the walk that freed charged and -1 all the same).
SQInteger GCCollect(SQSharedState *ss, SQVM *charged = nullptr);
// Collects the unreachable objects into a new array without freeing them; null when none (or
// when a charge to charged stopped the call, stopped then set).
SQObjectPtr GCResurrect(SQSharedState *ss, SQVM *charged = nullptr, bool *stopped = nullptr);
// Finalizes every remaining object (used when the VM closes).
void GCFinalizeAll(SQSharedState *ss);
