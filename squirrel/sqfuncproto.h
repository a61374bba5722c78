// Compiled function prototypes: bytecode, literals, nested functions and debug information.
#pragma once
#include "sqobject.h"
#include "sqopcodes.h"
#include <vector>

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

struct SQFunctionProto : SQRefCounted {
  SQObjectPtr _sourcename;
  SQObjectPtr _name;
  std::vector<SQInstr> _instructions;
  std::vector<SQObjectPtr> _literals;
  std::vector<SQObjectPtr> _functions;
  std::vector<SQOuterVarInfo> _outervalues;
  std::vector<SQObjectPtr> _parameters;  // names, "this" first
  std::vector<SQLocalVarInfo> _localvarinfos;
  std::vector<SQLineInfo> _lineinfos;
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
  std::vector<MemberCache> _hints;
  // Sized once the instructions are final (compiled or loaded).
  void ResetHints() { _hints.assign(_instructions.size(), MemberCache{}); }
  MemberCache &Hint(const SQInstr *at) { return _hints.data()[at - _instructions.data()]; }
  void Release() override { delete this; }
  SQInteger GetLine(SQInteger op) const;
  // Counts what the finished function takes against the state's memory bound (compiled by a
  // script, it may not fit: std::bad_alloc, nothing counted); given back when it goes.
  void Count(SQSharedState *ss);
  ~SQFunctionProto() override;
  SQSharedState *_countedin = nullptr;
  size_t _counted = 0;
};
