// Shared state: creation of the string table, registry, constants, metamethod names and delegates.
#include "sqstate.h"
#include "sqtable.h"
#include "sqclosure.h"
#include "sqvm.h"
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Sets up and tears down the state that a VM and its threads share, and charges a running call for
// the fresh memory pages its thread touches. The constructor makes only the string table; Init
// then fills the metamethod map, registry, constants and delegates, whose names all go through
// NewString. MarkFreshPages sets the baseline from which ChargeFreshPages measures, both using the
// calling thread's own fault count.
static const SQChar *const kMetaMethodNames[MT_LAST] = {
    "_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof", "_nexti",
    "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};


SQSharedState::SQSharedState() { _stringtable = new SQStringTable(this); }

static long ThreadId() {
  static thread_local const long id = (long)syscall(SYS_gettid);
  return id;
}

static long ThreadPageFaults() {
  struct rusage u;
  return getrusage(RUSAGE_THREAD, &u) == 0 ? u.ru_minflt : 0;
}

void SQSharedState::MarkFreshPages() {
  _faultthread = ThreadId();
  _faultmark = ThreadPageFaults();
  _freshpages = 0;
}

void SQSharedState::ChargeFreshPages() {
  const long thread = ThreadId();
  const long now = ThreadPageFaults();
  // Fault counts of two threads can't be compared, so a call that changed threads takes a new
  // baseline and is charged nothing this time.
  if (thread != _faultthread) {
    _faultthread = thread;
    _faultmark = now;
    return;
  }
  const long n = now - _faultmark;
  // The mark moves on before the charge, so no fault is charged twice.
  _faultmark = now;
  if (n <= 0) return;
  _freshpages += n;
  // The cut is made in pages, before the multiplication, so the product stays within kMaxCharge
  // and can't overflow.
  const SQInteger most = SQTicks::kMaxCharge / SQ_WORK_TICKS_PER_FRESH_PAGE;
  _ticks -= (n < most ? (SQInteger)n : most) * SQ_WORK_TICKS_PER_FRESH_PAGE;
}

SQSharedState::~SQSharedState() {
  // Leaves the beat's list first, because the beat's thread writes to _ticks.
  SQUnbeatState(this);
  for (auto &m : _metamethodnames) m.Null();
  _constructorstr.Null();
  delete _stringtable;
}

// The funcs array must end with an entry whose name is null. The table comes back as a bare
// pointer, which Init wraps in an SQObjectPtr.
SQTable *CreateDefaultDelegate(SQSharedState *ss, const SQRegFunction *funcs) {
  SQTable *t = SQTable::Create(ss, 0);
  for (const SQRegFunction *f = funcs; f->name; f++) {
    SQNativeClosure *nc = SQNativeClosure::Create(ss, f->f, 0);
    // Holds a reference, so that the closure is released if a later step throws.
    SQObjectPtr hold(nc);
    nc->_nparamscheck = f->nparamscheck;
    nc->_name = SQObjectPtr(ss->NewString(f->name));
    if (f->typemask) {
      extern bool CompileTypeMask(std::vector<SQInteger> &res, const SQChar *typemask);
      std::vector<SQInteger> mask;
      CompileTypeMask(mask, f->typemask);
      nc->_typecheck.assign(mask.begin(), mask.end());
    }
    extern SQIntrinsic IntrinsicOf(SQFUNCTION f);
    nc->_intrinsic = IntrinsicOf(f->f);
    t->NewSlot(SQObjectPtr(ss->NewString(f->name)), hold);
  }
  return t;
}

void SQSharedState::Init(SQVM *rootvm) {
  _root_vm = rootvm;
  SQTable *mmap = SQTable::Create(this, MT_LAST);
  _metamethodsmap = SQObjectPtr(mmap);
  for (int i = 0; i < MT_LAST; i++) {
    _metamethodnames[i] = SQObjectPtr(NewString(kMetaMethodNames[i]));
    // A name's place in kMetaMethodNames becomes its index: "_add" gives 0, "_get" gives 7.
    mmap->NewSlot(_metamethodnames[i], SQObjectPtr((SQInteger)i));
  }
  _constructorstr = SQObjectPtr(NewString("constructor"));
  _registry = SQObjectPtr(SQTable::Create(this, 0));
  _consts = SQObjectPtr(SQTable::Create(this, 0));
  _table_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_table_delegate_funcs));
  _array_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_array_delegate_funcs));
  _string_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_string_delegate_funcs));
  _number_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_number_delegate_funcs));
  _closure_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_closure_delegate_funcs));
  _generator_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_generator_delegate_funcs));
  _thread_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_thread_delegate_funcs));
  _class_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_class_delegate_funcs));
  _instance_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_instance_delegate_funcs));
  _weakref_default_delegate = SQObjectPtr(CreateDefaultDelegate(this, g_weakref_delegate_funcs));
}

SQInteger SQSharedState::GetMetaMethodIdxByName(const SQObject &name) const {
  // The type is tested first, since the other tests read the object as a string.
  if (sq_type(name) != OT_STRING || _string(name)->_len < 2 || _string(name)->_val[0] != '_') return -1;
  SQObjectPtr idx;
  if (_table(_metamethodsmap)->Get(name, idx)) return _integer(idx);
  return -1;
}

// The pointer holds only until a later call grows the pad.
SQChar *SQSharedState::GetScratchPad(SQInteger size) {
  if (size < 0) size = 0;
  // The pad stays with the state: its growth counts against the memory bound.
  if ((SQInteger)_scratchpad.size() < size + 1) {
    // Half as much again is added: size 100 on an empty pad gives 151, enough for sizes up to 150.
    const size_t grown = (size_t)size + 1 + (size_t)size / 2, before = _scratchpad.size();
    // Counted before the resize, so a refusal leaves the pad unchanged.
    TakeMemory(grown - before);
    try {
      _scratchpad.resize(grown);
    } catch (...) {
      GiveMemory(grown - before);
      throw;
    }
  }
  return _scratchpad.data();
}
