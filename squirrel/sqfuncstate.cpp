// Code generation state: instruction emission, literal pool, locals and free variables.
#include "sqfuncstate.h"
#include "sqtable.h"

SQFuncState::SQFuncState(SQSharedState *ss, SQFuncState *parent, const SQObjectPtr &source)
    : _ss(ss), _parent(parent), _locals(SQStateAllocator<SQLocal>(ss)), _loops(SQStateAllocator<SQLoopTarget>(ss)) {
  _proto = new SQFunctionProto(ss);
  // This one reference belongs to the state until Finish passes it on; a function abandoned before
  // that is released by the destructor.
  _proto->_uiRef = 1;
  _proto->_sourcename = source;
}

SQFuncState::~SQFuncState() {
  if (_proto && --_proto->_uiRef == 0) _proto->Release();
}

// Tracks the stack depth at compile time from each delta; its high-water mark becomes the frame
// size in Finish. The returned index is what PatchJump takes as from.
SQInteger SQFuncState::Emit(uint8_t op, SQInteger arg, SQInteger delta, uint8_t a, uint16_t b) {
  SQInstr i;
  i.op = op;
  i.a = a;
  i.b = b;
  i.arg = (int32_t)arg;
  _proto->_instructions.push_back(i);
  _snooze = false;
  _depth += delta;
  if (_depth > _maxdepth) _maxdepth = _depth;
  return Pos() - 1;
}

void SQFuncState::PatchJump(SQInteger from, SQInteger target) {
  // Offsets count from the instruction after the jump: from 4 to target 10 stores 5, and back to
  // target 2 stores -3.
  _proto->_instructions[from].arg = (int32_t)(target - (from + 1));
  if (target > _lasttarget) _lasttarget = target;
}

SQInstr *SQFuncState::MergeableLast() {
  // A target equal to Pos() is a jump landing on the instruction not yet emitted, so changing the
  // last one would miss the path that jumps over it.
  if (Pos() == 0 || _lasttarget >= Pos()) return nullptr;
  return &_proto->_instructions.back();
}

SQInteger SQFuncState::Literal(const SQObject &o) {
  // The index keeps a function of many literals from comparing each new one with all before it.
  auto &lits = _proto->_literals;
  const SQInteger at = (SQInteger)lits.size();
  // Null is kept out of the index table and found by scanning, so it still takes a single entry.
  if (sq_type(o) == OT_NULL) {
    for (SQInteger i = 0; i < at; i++)
      if (SQRawEqual(lits[(size_t)i], o)) return i;
    lits.push_back(SQObjectPtr(o));
    return at;
  }
  if (sq_type(_literalindex) != OT_TABLE) _literalindex = SQObjectPtr(SQTable::Create(_ss, 0));
  SQObjectPtr found;
  if (_table(_literalindex)->Get(o, found)) return _integer(found);
  lits.push_back(SQObjectPtr(o));
  _table(_literalindex)->NewSlot(o, SQObjectPtr(at));
  return at;
}

SQInteger SQFuncState::StringLiteral(std::string_view s) {
  return Literal(SQObjectPtr(_ss->NewString(s.data(), (SQInteger)s.size())));
}

void SQFuncState::AddLineInfos(SQInteger line, bool lineop, bool force) {
  if (_lastline == line && !force) return;
  const SQLineInfo li{line, Pos()};
  if (lineop) {
    auto &code = _proto->_instructions;
    // Two line marks in a row: the first marked a statement without code, and goes with the
    // entry recorded last.
    if (!_snooze && !code.empty() && code.back().op == OP_LINE) {
      code.pop_back();
      if (!_proto->_lineinfos.empty()) _proto->_lineinfos.pop_back();
    }
    Emit(OP_LINE, line);
  }
  // A forced repeat of the current line can emit OP_LINE again but adds no second entry here.
  if (_lastline != line) _proto->_lineinfos.push_back(li);
  _lastline = line;
}

SQInteger SQFuncState::FindLocal(const SQObject &name) const {
  // Searching from the newest local lets an inner declaration shadow an outer one of the same
  // name.
  for (SQInteger i = (SQInteger)_locals.size() - 1; i >= 0; i--)
    if (SQRawEqual(_locals[i].name, name)) return _locals[i].slot;
  return -1;
}

SQInteger SQFuncState::PushLocal(const SQObject &name) {
  SQLocal l;
  l.name = name;
  // The value must already be counted in _depth: at depth 4 the local is slot 3.
  l.slot = _depth - 1;
  l.startop = Pos();
  _locals.push_back(l);
  return l.slot;
}

void SQFuncState::PopLocals(SQInteger tocount) {
  while ((SQInteger)_locals.size() > tocount) {
    SQLocal &l = _locals.back();
    // Leaves _depth alone, so the caller accounts for the stack slots.
    _proto->_localvarinfos.push_back(SQLocalVarInfo{l.name, l.startop, Pos(), l.slot});
    _locals.pop_back();
  }
}

bool SQFuncState::HasCapturedAbove(SQInteger slot) const {
  for (const SQLocal &l : _locals)
    if (l.slot >= slot && l.captured) return true;
  return false;
}

SQInteger SQFuncState::FindOuter(const SQObject &name) const {
  for (size_t i = 0; i < _proto->_outervalues.size(); i++)
    if (SQRawEqual(_proto->_outervalues[i].name, name)) return (SQInteger)i;
  return -1;
}

// Does not look for duplicates; FindOuter tells whether the name is already there.
SQInteger SQFuncState::AddOuter(const SQObject &name, SQOuterSource src, SQInteger index) {
  _proto->_outervalues.push_back(SQOuterVarInfo{SQObjectPtr(name), src, index});
  return (SQInteger)_proto->_outervalues.size() - 1;
}

SQFunctionProto *SQFuncState::Finish() {
  PopLocals(0);
  _proto->_stacksize = _maxdepth + 2;
  _proto->ResetHints();
  // Count can throw std::bad_alloc, so _proto is cleared only afterwards and the destructor still
  // frees the function.
  _proto->Count(_ss);
  SQFunctionProto *p = _proto;
  _proto = nullptr;
  return p;  // carries the one reference the state held
}
