// Code generation state of one function being compiled: instructions, stack depth, locals, outers.
// Everything it holds counts against the state's memory bound while the function is compiled.
#pragma once
#include "sqfuncproto.h"
#include "sqstate.h"
#include <string>
#include <string_view>
#include <vector>

struct SQLocal {
  SQObjectPtr name;
  SQInteger slot;
  SQInteger startop;
  bool captured = false;
};

struct SQLoopTarget {
  explicit SQLoopTarget(SQSharedState *ss) : breaks(SQStateAllocator<SQInteger>(ss)), continues(SQStateAllocator<SQInteger>(ss)) {}
  SQInteger depth = 0;   // stack depth to return to on break/continue
  SQInteger ntraps = 0;  // try blocks open at loop entry
  SQCountedVector<SQInteger> breaks;
  SQCountedVector<SQInteger> continues;
  bool allowcontinue = false;
};

struct SQFuncState {
  SQFuncState(SQSharedState *ss, SQFuncState *parent, const SQObjectPtr &source);
  ~SQFuncState();

  // Emits an instruction whose net stack effect is delta; returns its position.
  SQInteger Emit(uint8_t op, SQInteger arg = 0, SQInteger delta = 0, uint8_t a = 0, uint16_t b = 0);
  SQInteger Pos() const { return (SQInteger)_proto->_instructions.size(); }
  // Points the jump at position from to target.
  void PatchJump(SQInteger from, SQInteger target);
  // The last instruction, when control can only reach the current end through it (no jump
  // lands here): it may then be merged with what follows. Null otherwise.
  SQInstr *MergeableLast();
  SQInteger Literal(const SQObject &o);
  SQInteger StringLiteral(std::string_view s);
  // Records that a statement starts here on the given line, when the line differs from the
  // last statement's (or always, with force). With lineop, the statement also gets an
  // OP_LINE, the instruction that reports the line to the debug hook.
  void AddLineInfos(SQInteger line, bool lineop, bool force = false);
  // The next instruction is not merged with the one before it.
  void SnoozeOpt() { _snooze = true; }

  SQInteger FindLocal(const SQObject &name) const;
  SQInteger PushLocal(const SQObject &name);  // the value already on the stack becomes a local
  void PopLocals(SQInteger tocount);          // forgets locals above the count (no code)
  SQInteger FindOuter(const SQObject &name) const;
  SQInteger AddOuter(const SQObject &name, SQOuterSource src, SQInteger index);
  bool HasCapturedAbove(SQInteger slot) const;

  SQFunctionProto *Finish();

  SQSharedState *_ss;
  SQFuncState *_parent;
  SQFunctionProto *_proto;
  SQCountedVector<SQLocal> _locals;
  SQCountedVector<SQLoopTarget> _loops;
  SQObjectPtr _literalindex;  // literal -> its index in the function's literals
  SQInteger _depth = 0;
  SQInteger _maxdepth = 0;
  SQInteger _ntraps = 0;
  SQInteger _lastline = 0;
  bool _snooze = false;
  SQInteger _lasttarget = -1;  // the highest position a jump was pointed at
};
