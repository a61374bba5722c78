// Cycle collector interface: marking helpers used by every collectable type.
#pragma once
#include "sqobject.h"

// Marks o and queues it for a visit of its children.
void GCMarkObject(SQCollectable *o, SQCollectable **worklist);
// Marks the value when it refers to a collectable object.
void GCMarkValue(const SQObject &o, SQCollectable **worklist);
// Runs a full collection; returns how many unreachable objects were freed.
SQInteger GCCollect(SQSharedState *ss);
// Collects the unreachable objects into a new array without freeing them; null when none.
SQObjectPtr GCResurrect(SQSharedState *ss);
// Finalizes every remaining object (used when the VM closes).
void GCFinalizeAll(SQSharedState *ss);
