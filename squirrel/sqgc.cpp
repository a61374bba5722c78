// Cycle collector: marks from the roots, then finalizes and frees every unreachable object.
#include "sqgc.h"
#include "sqstate.h"
#include "sqvm.h"
#include "sqarray.h"
#include <vector>

// The mark worklist reuses a side vector rather than recursion, so deep structures cannot
// exhaust the C stack.
static thread_local std::vector<SQCollectable *> *g_pending = nullptr;
// Values looked at by the marking on this thread: its work, charged as it goes.
static thread_local SQInteger g_marked = 0;
// The marking charges its work this many values at a time.
static const SQInteger kChargedMarks = 4096;

void GCMarkObject(SQCollectable *o, SQCollectable **) {
  if (o->_marked) return;
  o->_marked = true;
  g_pending->push_back(o);
}

void GCMarkValue(const SQObject &o, SQCollectable **worklist) {
  g_marked++;
  switch (sq_type(o)) {
    case OT_TABLE:
    case OT_ARRAY:
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_GENERATOR:
    case OT_USERDATA:
    case OT_THREAD:
    case OT_CLASS:
    case OT_INSTANCE:
    case OT_OUTER: GCMarkObject((SQCollectable *)_refcounted(o), worklist); break;
    default: break;
  }
}

// Charges the marking's work since the last charge to the call that collects (none: not
// charged); false when the call must stop.
static bool ChargeMarks(SQVM *charged, SQInteger &last) {
  const SQInteger n = g_marked - last;
  last = g_marked;
  return !charged || n == 0 || charged->ChargeElements(n);
}

// A collection stopped half way leaves every object unmarked, as it found them.
static void Unmark(SQSharedState *ss) {
  g_pending->clear();
  for (SQCollectable *c = ss->_gc_chain; c; c = c->_next) c->_marked = false;
}

static bool ChargeMarks(SQVM *charged, SQInteger &last);

// False when a charge stopped the call (the walk over the objects is charged as it goes).
static bool MarkRoots(SQSharedState *ss, SQVM *charged) {
  SQInteger last = g_marked;
  SQCollectable **wl = nullptr;
  GCMarkValue(ss->_registry, wl);
  GCMarkValue(ss->_consts, wl);
  GCMarkValue(ss->_metamethodsmap, wl);
  GCMarkValue(ss->_table_default_delegate, wl);
  GCMarkValue(ss->_array_default_delegate, wl);
  GCMarkValue(ss->_string_default_delegate, wl);
  GCMarkValue(ss->_number_default_delegate, wl);
  GCMarkValue(ss->_closure_default_delegate, wl);
  GCMarkValue(ss->_generator_default_delegate, wl);
  GCMarkValue(ss->_thread_default_delegate, wl);
  GCMarkValue(ss->_class_default_delegate, wl);
  GCMarkValue(ss->_instance_default_delegate, wl);
  GCMarkValue(ss->_weakref_default_delegate, wl);
  for (auto &r : ss->_refs) GCMarkValue(r.second.first, wl);
  if (ss->_root_vm) GCMarkObject(ss->_root_vm, wl);
  // Threads that are running or suspended mid-call are alive through their callers.
  for (SQCollectable *c = ss->_gc_chain; c; c = c->_next, g_marked++) {
    if (c->GetType() == OT_THREAD && (((SQVM *)c)->_running)) GCMarkObject(c, wl);
    if (g_marked - last >= kChargedMarks && !ChargeMarks(charged, last)) return false;
  }
  return ChargeMarks(charged, last);
}

// Marks what the marked objects reach, charging every object and value looked at as it goes;
// false when a charge stopped the call.
static bool Propagate(SQVM *charged) {
  SQInteger last = g_marked;
  while (!g_pending->empty()) {
    SQCollectable *o = g_pending->back();
    g_pending->pop_back();
    o->Mark(nullptr);
    if (++g_marked - last >= kChargedMarks && !ChargeMarks(charged, last)) return false;
  }
  return ChargeMarks(charged, last);
}

// Marks from the roots; false (every object unmarked again) when a charge stopped the call.
static bool MarkAll(SQSharedState *ss, SQVM *charged) {
  if (MarkRoots(ss, charged) && Propagate(charged)) return true;
  Unmark(ss);
  return false;
}

// The sweep's walk is charged as it goes to the call that collects (none: not charged); it
// cannot stop half way, so a charge that stops the call is remembered and the walk goes on.
static thread_local SQVM *g_sweepcharged = nullptr;
static thread_local SQInteger g_sweeplast = 0;
static thread_local bool g_sweepstopped = false;

// The first object from c on that the collection frees: unreachable, not waiting in the
// release queue (a count of zero) and not left uncounted. Reachable ones passed on the way
// are unmarked.
static SQCollectable *NextVictim(SQCollectable *c) {
  for (; c; c = c->_next, g_marked++) {
    if (g_sweepcharged && g_marked - g_sweeplast >= kChargedMarks && !ChargeMarks(g_sweepcharged, g_sweeplast))
      g_sweepstopped = true;
    if (c->_marked) {
      c->_marked = false;
      c->_gcuncounted = false;  // reached again: counted again once unreachable
      continue;
    }
    if (c->_uiRef > 0 && !c->_gcuncounted) return c;
  }
  return nullptr;
}

// With all, every unmarked object goes, those no longer counted included (the VM closes).
static SQInteger FreeUnmarked(SQSharedState *ss, bool all = false) {
  if (!all) {
    // The unreachable objects are finalized one after another in chain order, each held
    // while it is, and the next one held before this one is released, as 3.2 does. One that
    // an earlier one's finalization freed leaves the chain before its turn and is not counted
    // (a cycle of two tables counts one); the next one, once held, is counted even when the
    // release of this one leaves the hold all that keeps it.
    SQInteger n = 0;
    SQCollectable *c = NextVictim(ss->_gc_chain);
    if (c) c->_uiRef++;
    while (c) {
      c->Finalize();
      // An open captured variable that no closure uses lives on in its function's frame; it
      // is counted this once.
      if (c->_uiRef > 1 && c->GetType() == OT_OUTER) c->_gcuncounted = true;
      n++;
      SQCollectable *nx = NextVictim(c->_next);
      if (nx) nx->_uiRef++;
      if (--c->_uiRef == 0) SQReleaseObject(c);
      c = nx;
    }
    return n;
  }
  std::vector<SQCollectable *> dead;
  for (SQCollectable *c = ss->_gc_chain; c; c = c->_next) {
    // A count of zero means the object waits in the release queue; it is not ours to free.
    if (!c->_marked && c->_uiRef > 0 && (all || !c->_gcuncounted)) {
      dead.push_back(c);
    } else if (c->_marked) {
      c->_marked = false;
      c->_gcuncounted = false;  // reached again: counted again once unreachable
    }
  }
  // Hold every victim so none is freed while another is being finalized.
  for (SQCollectable *c : dead) c->_uiRef++;
  for (SQCollectable *c : dead) c->Finalize();
  for (SQCollectable *c : dead) {
    // An open captured variable that no closure uses lives on in its function's frame; it
    // is counted this once.
    if (!all && c->_uiRef > 1 && c->GetType() == OT_OUTER) c->_gcuncounted = true;
    if (--c->_uiRef == 0) SQReleaseObject(c);
  }
  return (SQInteger)dead.size();
}

SQInteger GCCollect(SQSharedState *ss, SQVM *charged) {
  std::vector<SQCollectable *> pending;
  std::vector<SQCollectable *> *saved = g_pending;
  g_pending = &pending;
  SQInteger n = -1;
  if (MarkAll(ss, charged)) {
    // The walk over every object that frees the unreachable ones, charged as it goes (it
    // cannot stop half way: a stop is told once it is done).
    g_sweepcharged = charged;
    g_sweeplast = g_marked;
    g_sweepstopped = false;
    n = FreeUnmarked(ss);
    g_marked += n;
    const bool stopped = g_sweepstopped;
    g_sweepcharged = nullptr;
    if (!ChargeMarks(charged, g_sweeplast) || stopped) n = -1;
  }
  g_pending = saved;
  return n;
}

void GCFinalizeAll(SQSharedState *ss) {
  // Nothing is a root any more: every object left in the chain is finalized and freed, a
  // batch at a time, so that closing a big state needs no list of all its objects. A batch is
  // held while it is finalized (and marked, so the next batch takes others); what its release
  // frees leaves the chain by itself. When only finalized objects are left, they get another
  // pass, at most eight.
  static const size_t kBatch = 1024;
  std::vector<SQCollectable *> batch;
  batch.reserve(kBatch);
  size_t count = 0;
  for (SQCollectable *c = ss->_gc_chain; c; c = c->_next, count++) c->_marked = false;
  // Objects that finalizers make on the way are freed too, but a finalizer that makes new
  // ones without end cannot keep the close from ending.
  size_t batches = 8 * (count / kBatch + 1);
  for (int pass = 0; pass < 8 && ss->_gc_chain && batches > 0; batches--) {
    batch.clear();
    for (SQCollectable *c = ss->_gc_chain; c && batch.size() < kBatch; c = c->_next)
      if (!c->_marked && c->_uiRef > 0) batch.push_back(c);
    if (batch.empty()) {
      for (SQCollectable *c = ss->_gc_chain; c; c = c->_next) c->_marked = false;
      pass++;
      continue;
    }
    for (SQCollectable *c : batch) {
      c->_uiRef++;
      c->_marked = true;
    }
    for (SQCollectable *c : batch) c->Finalize();
    for (SQCollectable *c : batch)
      if (--c->_uiRef == 0) SQReleaseObject(c);
  }
}

SQObjectPtr GCResurrect(SQSharedState *ss, SQVM *charged, bool *stopped) {
  std::vector<SQCollectable *> pending;
  std::vector<SQCollectable *> *saved = g_pending;
  g_pending = &pending;
  const bool marked = MarkAll(ss, charged);
  g_pending = saved;
  if (stopped) *stopped = !marked;
  if (!marked) return SQObjectPtr();
  std::vector<SQCollectable *> dead;
  for (SQCollectable *c = ss->_gc_chain; c; c = c->_next) {
    if (!c->_marked && !c->_gcuncounted) {
      dead.push_back(c);
    } else if (c->_marked) {
      c->_marked = false;
      c->_gcuncounted = false;
    }
  }
  if (dead.empty()) return SQObjectPtr();
  // Captured variables are found but not handed out: the array may then be empty.
  SQArray *a = SQArray::Create(ss, 0);
  SQObjectPtr res(a);
  for (SQCollectable *c : dead)
    if (c->GetType() != OT_OUTER) a->Append(SQObjectPtr(c->GetType(), c));
  return res;
}
