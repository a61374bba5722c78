// Compiled function prototypes: bytecode, literals, nested functions and debug information.
#pragma once
#include "sqobject.h"
#include "sqopcodes.h"
#include "sqalloc.h"

// Where a closure's free variable comes from when the closure is created.
enum SQOuterSource { OUTER_FROM_LOCAL, OUTER_FROM_OUTER };

struct SQOuterVarInfo {
  SQObjectPtr name;
  SQOuterSource source;
  SQInteger index;  // the parent's local slot or the parent's outer index
};

struct SQLocalVarInfo {
  SQObjectPtr name;
  SQInteger startop;
  SQInteger endop;
  SQInteger pos;
};

struct SQLineInfo {
  SQInteger line;
  SQInteger op;
};

// What a function holds counts against its state's memory bound from the moment it is
// being compiled or read: the compiler's growing code and tables are counted as they grow.
struct SQFunctionProto : SQRefCounted {
  explicit SQFunctionProto(SQSharedState *ss);
  SQObjectPtr _sourcename;
  SQObjectPtr _name;
  SQCountedVector<SQInstr> _instructions;
  SQCountedVector<SQObjectPtr> _literals;
  SQCountedVector<SQObjectPtr> _functions;
  SQCountedVector<SQOuterVarInfo> _outervalues;
  SQCountedVector<SQObjectPtr> _parameters;  // names, "this" first
  SQCountedVector<SQLocalVarInfo> _localvarinfos;
  SQCountedVector<SQLineInfo> _lineinfos;
  SQInteger _ndefaultparams = 0;
  SQInteger _stacksize = 0;
  SQInteger _nparams = 0;  // including this, excluding vargv
  bool _varparams = false;
  bool _bgenerator = false;
  SQInteger _firstline = 0;
  // Per instruction, where the member it names was found last time.
  struct MemberCache {
    SQInteger node = -1;  // in a table: the node (see SQTable::GetHinted)
    uint64_t layout = 0;  // in an instance: the layout of its class (0: none yet) ...
    SQInteger enc = 0;    // ... and the member's encoding in that layout
  };
  SQCountedVector<MemberCache> _hints;
  // Sized once the instructions are final (compiled or loaded).
  void ResetHints() { _hints.assign(_instructions.size(), MemberCache{}); }
  MemberCache &Hint(const SQInstr *at) { return _hints.data()[at - _instructions.data()]; }
  void Release() override { delete this; }
  SQInteger GetLine(SQInteger op) const;
  // Counts the finished function itself against the state's memory bound (compiled by a
  // script, it may not fit: std::bad_alloc, nothing counted); given back when it goes. What
  // it holds is counted by its lists as they grow.
  void Count(SQSharedState *ss);
  ~SQFunctionProto() override;
  SQSharedState *_countedin = nullptr;
  size_t _counted = 0;
};
