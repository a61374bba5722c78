// Compiler: a single-pass recursive-descent parser that emits stack-machine bytecode.
#include "sqcompiler.h"
#include "sqlexer.h"
#include "sqfuncstate.h"
#include "sqvm.h"
#include "sqtable.h"
#include <memory>

namespace {

// Where the value of a parsed expression lives until it is used.
enum ExpKind {
  E_NONE,    // nothing pushed (statement-like expressions such as a <- b)
  E_VALUE,   // on top of the stack
  E_LOCAL,   // in local slot idx
  E_OUTER,   // in free variable idx
  E_FIELDK,  // object on the stack, key is literal idx
  E_FIELD,   // object and key on the stack
};

struct Exp {
  ExpKind kind = E_NONE;
  SQInteger idx = 0;
  bool rootfallback = false;  // identifier looked up in `this`, then the root table
  bool isbase = false;        // the object is `base`: calls use the current `this`
  bool paren = false;         // a local in parentheses: read as a local, but no longer assignable
  // A field whose object (or key) was a local read in place: its slot and the code position
  // after that read, so that a store can read the local again when later code changed it.
  SQInteger objlocal = -1, objfrom = 0;
  SQInteger keylocal = -1, keyfrom = 0;
  // What a postfix ++ or -- left: 1 a copy of a local's old value, which a prefix ++ or -- or an
  // assignment changes in place; 2 the old value of the free variable idx, which a prefix ++ or
  // -- increments once more.
  int postinc = 0;
};

// Deepest nesting of expressions and statements the compiler accepts; deeper input is a
// compile error instead of exhausting the C stack.
const int kMaxNesting = 200;

class Compiler {
 public:
  Compiler(SQVM *v, SQLEXREADFUNC rg, SQUserPointer up, const SQChar *source, bool lineinfo)
      : _vm(v), _ss(v->_ss), _lex(v->_ss, rg, up), _source(MakeString(v, source)), _lineinfo(lineinfo) {
    // A compile a running script asks for (compilestring, a script loaded from a file) charges
    // the source to it as it reads it; the host's own compiles are not charged.
    if (v->_ss->_nesting > 0) _lex._charged = v;
  }
  bool PaySource() { return _lex.Pay(); }

  SQFunctionProto *Compile() {
    SQFuncState fs(_ss, nullptr, _source);
    _fs = &fs;
    fs._proto->_name = MakeString(_vm, "main");
    fs._proto->_firstline = 1;
    fs._proto->_nparams = 1;
    fs._proto->_parameters.push_back(MakeString(_vm, "this"));
    fs._proto->_varparams = true;
    fs._depth = 2;  // this and vargv
    fs._maxdepth = 2;
    AddLocalName("this", 0);
    AddLocalName("vargv", 1);
    Lex();
    while (Tok() != TK_EOF) {
      Statement();
      EndOfStatement();
    }
    fs.AddLineInfos(_lex._currentline, _lineinfo, true);
    fs.Emit(OP_RETURN, 0, 0, 0);
    return fs.Finish();
  }

  SQInteger Line() const { return _lex._tokenline; }
  // Errors point just past the offending token, where the lexer stands.
  SQInteger ErrorLine() const { return _lex._currentline; }
  SQInteger ErrorColumn() const { return _lex._currentcolumn; }

 private:
  SQVM *_vm;
  SQSharedState *_ss;
  SQLexer _lex;
  SQObjectPtr _source;
  SQFuncState *_fs = nullptr;
  bool _lineinfo;  // debug information: line events for the debug hook
  int _nesting = 0;

  struct NestGuard {
    Compiler &c;
    explicit NestGuard(Compiler &comp) : c(comp) {
      if (++c._nesting > kMaxNesting) c.Error("script too deeply nested");
    }
    ~NestGuard() { c._nesting--; }
  };

  SQInteger Tok() const { return _lex._token; }
  void Lex() { _lex.Lex(); }
  [[noreturn]] void Error(const char *fmt, const char *arg = nullptr) { _lex.Error(fmt, arg); }

  void Expect(SQInteger tok) {
    if (Tok() != tok) {
      if (tok == TK_IDENTIFIER && Tok() == TK_CONSTRUCTOR) {
      } else {
        char buf[64];
        snprintf(buf, sizeof(buf), "expected '%s'", _lex.TokenText(tok));
        Error("%s", buf);
      }
    }
    Lex();
  }
  std::string ExpectIdentifier() {
    if (Tok() != TK_IDENTIFIER && Tok() != TK_CONSTRUCTOR) Error("expected 'IDENTIFIER'");
    // The copy lives while the name is used: it must fit in the memory bound as well.
    _ss->TakeMemory(_lex._svalue.size());
    _ss->GiveMemory(_lex._svalue.size());
    std::string s = Tok() == TK_CONSTRUCTOR ? std::string("constructor") : std::string(_lex.Text());
    Lex();
    return s;
  }
  SQObjectPtr Str(const std::string &s) { return MakeString(_vm, s.data(), (SQInteger)s.size()); }
  void DeclareLocal(const SQObjectPtr &name, SQInteger slot) {
    SQLocal l;
    l.name = name;
    l.slot = slot;
    l.startop = _fs->Pos();
    _fs->_locals.push_back(l);
  }
  void AddLocalName(const char *name, SQInteger slot) {
    SQLocal l;
    l.name = MakeString(_vm, name);
    l.slot = slot;
    l.startop = 0;
    _fs->_locals.push_back(l);
  }

  // After a statement in a list: a ';' ends it unless it ended with '}' or ';' itself, in
  // which case a ';' that follows is an empty statement of its own.
  void EndOfStatement() {
    if (_lex._prevtoken != '}' && _lex._prevtoken != ';') OptionalSemicolon();
  }

  void OptionalSemicolon() {
    if (Tok() == ';') {
      Lex();
      return;
    }
    if (Tok() == '}' || Tok() == TK_EOF || _lex._prevnewline) return;
    Error("end of statement expected (; or lf)");
  }

  // ---- code helpers -------------------------------------------------------------------------
  SQInteger Emit(uint8_t op, SQInteger arg = 0, SQInteger delta = 0, uint8_t a = 0, uint16_t b = 0) {
    return _fs->Emit(op, arg, delta, a, b);
  }
  SQInteger EmitJump(uint8_t op, SQInteger delta) {
    // A comparison that only feeds a conditional jump becomes one compare-and-jump.
    SQInstr *last = op == OP_JZ ? _fs->MergeableLast() : nullptr;
    if (last && last->op == OP_CMP) {
      last->op = OP_CMPJZ;
      _fs->_depth += delta;
      SQInteger at = _fs->Pos() - 1;
      // Against an integer constant the constant's push joins in; the compare-and-jump stays
      // behind it to carry the jump distance.
      SQInstr *prev = at > 0 ? &_fs->_proto->_instructions[(size_t)at - 1] : nullptr;
      if (prev && _fs->_lasttarget < at && prev->op == OP_PUSHINT) {
        prev->op = OP_CMPKJZ;
        prev->a = last->a;
      }
      return at;
    }
    return Emit(op, 0, delta);
  }
  void PatchHere(SQInteger from) { _fs->PatchJump(from, _fs->Pos()); }
  void EmitJumpBack(SQInteger target) {
    SQInteger p = Emit(OP_JMP);
    _fs->PatchJump(p, target);
  }
  void PushLiteral(const SQObjectPtr &o) {
    if (sq_type(o) == OT_INTEGER && _integer(o) >= INT32_MIN && _integer(o) <= INT32_MAX) {
      Emit(OP_PUSHINT, _integer(o), 1);
    } else if (sq_type(o) == OT_NULL) {
      Emit(OP_PUSHNULL, 0, 1);
    } else if (sq_type(o) == OT_BOOL) {
      Emit(OP_PUSHBOOL, _integer(o), 1);
    } else {
      Emit(OP_PUSHLIT, _fs->Literal(o), 1);
    }
  }

  // Puts the value of e on top of the stack.
  void Materialize(Exp &e) {
    switch (e.kind) {
      case E_NONE:
        if (e.idx > 0 && e.idx == _fs->Pos() && _fs->_proto->_instructions[(size_t)e.idx - 1].op == OP_NEWSLOT) {
          // a <- b read as a value: the new slot's value stays on the stack.
          _fs->_proto->_instructions[(size_t)e.idx - 1].b = 1;
          if (++_fs->_depth > _fs->_maxdepth) _fs->_maxdepth = _fs->_depth;
        } else {
          Emit(OP_PUSHNULL, 0, 1);
        }
        break;
      case E_VALUE: break;
      case E_LOCAL: Emit(OP_LOADLOCAL, e.idx, 1); break;
      case E_OUTER: Emit(OP_LOADOUTER, e.idx, 1); break;
      case E_FIELDK:
        // A member of a local just loaded is read from the local in place.
        if (!LoadedLocalToMember(e)) Emit(OP_GETK, e.idx, 0, e.rootfallback ? 1 : 0);
        break;
      case E_FIELD: Emit(OP_GET, 0, -1, e.rootfallback ? 1 : 0); break;
    }
    e.kind = E_VALUE;
  }
  // When the last instruction loads a local (the object of e), turns it into a read of e's member
  // of that local.
  bool LoadedLocalToMember(const Exp &e) {
    SQInstr *last = _fs->MergeableLast();
    if (!last || last->op != OP_LOADLOCAL || last->arg < 0 || last->arg > 0xFFFF) return false;
    last->op = OP_GETLOCALK;
    last->b = (uint16_t)last->arg;
    last->arg = (int32_t)e.idx;
    last->a = e.rootfallback ? 1 : 0;
    return true;
  }
  // Evaluates an expression statement for its effects only (a field read may raise).
  void DiscardExp(Exp &e) {
    if (e.kind == E_NONE) return;
    if (e.kind != E_LOCAL && e.kind != E_OUTER) {
      Materialize(e);
      // A store or increment whose value nobody reads leaves nothing behind instead.
      if (SQInstr *last = _fs->MergeableLast()) {
        bool merged = true;
        if ((last->op == OP_STORELOCAL || last->op == OP_STOREOUTER) && last->a == 1) last->a = 0;
        else if (last->op == OP_INCLOCAL && last->b != 0) last->b = 0;
        else if ((last->op == OP_SET || last->op == OP_SETK || last->op == OP_ARITHLOCAL) && last->b == 0) last->b = 1;
        else merged = false;
        if (merged) {
          _fs->_depth -= 1;
          return;
        }
      }
      Emit(OP_POP, 1, -1);
    }
  }
  // Turns an E_FIELDK into E_FIELD (key pushed) so that stores can use it.
  void KeyOnStack(Exp &e) {
    if (e.kind == E_FIELDK) {
      Emit(OP_PUSHLIT, e.idx, 1);
      e.kind = E_FIELD;
    }
  }
  Exp ValueExp() {
    Exp e;
    e.kind = E_VALUE;
    return e;
  }

  // Operands that are locals are read where the operator (or store) uses them, after the code
  // to their right has run: `a + (a = 5)` adds 5 to 5. A local is pushed early like any value,
  // and read again when the code emitted since position from may have changed it: a store to
  // its slot or, once a closure holds the local, anything that can run script code.
  bool MayChangeLocal(SQInteger slot, SQInteger from) const {
    if (slot <= 0) return false;  // `this` cannot be assigned
    bool captured = false;
    for (auto it = _fs->_locals.rbegin(); it != _fs->_locals.rend(); ++it) {
      if (it->slot == slot) {
        captured = it->captured;
        break;
      }
    }
    const auto &code = _fs->_proto->_instructions;
    for (SQInteger i = from; i < (SQInteger)code.size(); i++) {
      const SQInstr &in = code[(size_t)i];
      switch (in.op) {
        case OP_STORELOCAL:
        case OP_INCLOCAL:
        case OP_ARITHLOCAL:
          if (in.arg == slot) return true;
          break;
        case OP_NOP: case OP_PUSHNULL: case OP_PUSHBOOL: case OP_PUSHINT: case OP_PUSHLIT:
        case OP_PUSHFUNC: case OP_LOADLOCAL: case OP_LOADOUTER: case OP_STOREOUTER: case OP_LOADROOT:
        case OP_LOADCONSTS: case OP_POP: case OP_DUP: case OP_SWAP: case OP_ROT3: case OP_JMP:
        case OP_JZ: case OP_JNZ: case OP_ANDJ: case OP_ORJ: case OP_NEWTABLE: case OP_NEWARRAY:
        case OP_LINE: case OP_LOADBASE: case OP_RELOADLOCAL: case OP_VARGC: case OP_VARGV:
          break;
        default:
          if (captured) return true;
          break;
      }
    }
    return false;
  }
  // Reads the local again into the stack value depth places below the top, if needed.
  void ReloadLocal(SQInteger slot, SQInteger from, SQInteger depth) {
    if (slot >= 0 && MayChangeLocal(slot, from)) Emit(OP_RELOADLOCAL, slot, 0, (uint8_t)depth);
  }

  // ---- statements ---------------------------------------------------------------------------
  // One statement; its ';' is left to the statement list (EndOfStatement). A function body
  // block (closeframe false) leaves its locals to the return that follows.
  void Statement(bool closeframe = true) {
    NestGuard guard(*this);
    _fs->AddLineInfos(_lex._currentline, _lineinfo);
    switch (Tok()) {
      case ';': Lex(); break;
      case TK_IF: IfStatement(); break;
      case TK_WHILE: WhileStatement(); break;
      case TK_DO: DoWhileStatement(); break;
      case TK_FOR: ForStatement(); break;
      case TK_FOREACH: ForEachStatement(); break;
      case TK_SWITCH: SwitchStatement(); break;
      case TK_LOCAL: LocalDeclStatement(); break;
      case TK_RETURN:
      case TK_YIELD: {
        bool isyield = Tok() == TK_YIELD;
        if (isyield) _fs->_proto->_bgenerator = true;
        Lex();
        bool hasval = !(Tok() == ';' || Tok() == '}' || Tok() == TK_EOF || _lex._prevnewline);
        if (hasval) {
          Exp e = CommaExpr();
          Materialize(e);
          // return f(...) outside try blocks reuses the frame, in functions (not in the
          // script's own body).
          auto &code = _fs->_proto->_instructions;
          if (!isyield && _fs->_parent && _fs->_ntraps == 0 && !code.empty() && code.back().op == OP_CALL)
            code.back().op = OP_TAILCALL;
        }
        if (isyield) Emit(OP_YIELD, 0, hasval ? -1 : 0, hasval ? 1 : 0);
        else Emit(OP_RETURN, 0, hasval ? -1 : 0, hasval ? 1 : 0);
        break;
      }
      case TK_BREAK: {
        if (_fs->_loops.empty()) Error("'break' has to be in a loop block");
        Lex();
        SQLoopTarget &lt = _fs->_loops.back();
        LeaveTo(lt.depth, lt.ntraps);
        lt.breaks.push_back(Emit(OP_JMP));
        break;
      }
      case TK_CONTINUE: {
        SQInteger i = (SQInteger)_fs->_loops.size() - 1;
        while (i >= 0 && !_fs->_loops[i].allowcontinue) i--;
        if (i < 0) Error("'continue' has to be in a loop block");
        Lex();
        SQLoopTarget &lt = _fs->_loops[i];
        LeaveTo(lt.depth, lt.ntraps);
        lt.continues.push_back(Emit(OP_JMP));
        break;
      }
      case TK_FUNCTION: FunctionStatement(); break;
      case TK_CLASS: ClassStatement(); break;
      case TK_ENUM: EnumStatement(); break;
      case TK_CONST: ConstStatement(); break;
      case '{': {
        Lex();
        Block(closeframe);
        break;
      }
      case TK_TRY: TryCatchStatement(); break;
      case TK_THROW: {
        Lex();
        Exp e = Expression();
        Materialize(e);
        Emit(OP_THROW, 0, -1);
        break;
      }
      default: {
        Exp e = CommaExpr();
        DiscardExp(e);
        break;
      }
    }
    _fs->SnoozeOpt();
  }

  // Emits the code that drops the stack to depth and closes try blocks beyond ntraps, without
  // changing the compile-time depth (used by jumps out of blocks).
  void LeaveTo(SQInteger depth, SQInteger ntraps) {
    if (_fs->_ntraps > ntraps) _fs->Emit(OP_POPTRAP, _fs->_ntraps - ntraps, 0);
    if (_fs->HasCapturedAbove(depth)) _fs->Emit(OP_CLOSE, depth, 0);
    if (_fs->_depth > depth) _fs->Emit(OP_POP, _fs->_depth - depth, 0);
  }

  // Body of a { } block: the opening brace is already consumed.
  void Block(bool closeframe = true) {
    SQInteger nlocals = (SQInteger)_fs->_locals.size();
    SQInteger depth = _fs->_depth;
    // Statements run up to the closing brace; the end of the input is read as a statement and
    // fails there, and a stray case or default label ends the block.
    while (Tok() != '}' && Tok() != TK_DEFAULT && Tok() != TK_CASE) {
      Statement();
      EndOfStatement();
    }
    Expect('}');
    if (closeframe) {
      EndScope(nlocals, depth);
    } else {
      _fs->PopLocals(nlocals);
      _fs->_depth = depth;
    }
  }

  void EndScope(SQInteger nlocals, SQInteger depth) {
    if (_fs->HasCapturedAbove(depth)) _fs->Emit(OP_CLOSE, depth, 0);
    _fs->PopLocals(nlocals);
    if (_fs->_depth > depth) Emit(OP_POP, _fs->_depth - depth, depth - _fs->_depth);
  }

  // A statement in its own scope (loop and if bodies).
  void ScopedStatement() {
    SQInteger nlocals = (SQInteger)_fs->_locals.size();
    SQInteger depth = _fs->_depth;
    Statement();
    EndScope(nlocals, depth);
  }

  void Condition() {
    Expect('(');
    Exp e = CommaExpr();
    Materialize(e);
    Expect(')');
  }

  // The branch of an if: a block is taken here, not as a statement of its own.
  void IfBlock() {
    if (Tok() == '{') {
      Lex();
      Block();
    } else {
      ScopedStatement();
      EndOfStatement();
    }
  }

  void IfStatement() {
    Lex();
    Condition();
    SQInteger jz = EmitJump(OP_JZ, -1);
    IfBlock();
    if (Tok() == TK_ELSE) {
      SQInteger jend = EmitJump(OP_JMP, 0);
      PatchHere(jz);
      Lex();
      IfBlock();
      PatchHere(jend);
    } else {
      PatchHere(jz);
    }
  }

  void BeginLoop(bool allowcontinue) {
    SQLoopTarget lt(_ss);
    lt.depth = _fs->_depth;
    lt.ntraps = _fs->_ntraps;
    lt.allowcontinue = allowcontinue;
    _fs->_loops.push_back(lt);
  }
  void EndLoop(SQInteger continuetarget, SQInteger breaktarget) {
    SQLoopTarget lt = _fs->_loops.back();
    _fs->_loops.pop_back();
    for (SQInteger p : lt.continues) _fs->PatchJump(p, continuetarget);
    for (SQInteger p : lt.breaks) _fs->PatchJump(p, breaktarget);
  }

  void WhileStatement() {
    Lex();
    SQInteger start = _fs->Pos();
    Condition();
    SQInteger jz = EmitJump(OP_JZ, -1);
    BeginLoop(true);
    ScopedStatement();
    EmitJumpBack(start);
    PatchHere(jz);
    EndLoop(start, _fs->Pos());
  }

  void DoWhileStatement() {
    Lex();
    SQInteger start = _fs->Pos();
    BeginLoop(true);
    ScopedStatement();
    Expect(TK_WHILE);
    SQInteger cont = _fs->Pos();
    Condition();
    SQInteger jnz = EmitJump(OP_JNZ, -1);
    _fs->PatchJump(jnz, start);
    EndLoop(cont, _fs->Pos());
  }

  void ForStatement() {
    Lex();
    SQInteger nlocals = (SQInteger)_fs->_locals.size();
    SQInteger depth = _fs->_depth;
    Expect('(');
    if (Tok() == TK_LOCAL) LocalDeclStatement();
    else if (Tok() != ';') {
      Exp e = CommaExpr();
      DiscardExp(e);
    }
    Expect(';');
    SQInteger start = _fs->Pos();
    SQInteger jz = -1;
    if (Tok() != ';') {
      Exp c = CommaExpr();
      Materialize(c);
      jz = EmitJump(OP_JZ, -1);
    }
    Expect(';');
    // The increment is compiled now but placed after the body: emit it into a side buffer.
    SQInteger incstart = _fs->Pos();
    if (Tok() != ')') {
      Exp e = CommaExpr();
      DiscardExp(e);
    }
    Expect(')');
    SQCountedVector<SQInstr> inc(_fs->_proto->_instructions.begin() + incstart, _fs->_proto->_instructions.end(),
                                 SQStateAllocator<SQInstr>(_ss));
    _fs->_proto->_instructions.resize(incstart);
    _fs->SnoozeOpt();
    BeginLoop(true);
    ScopedStatement();
    SQInteger cont = _fs->Pos();
    for (const SQInstr &i : inc) _fs->_proto->_instructions.push_back(i);
    EmitJumpBack(start);
    if (jz >= 0) PatchHere(jz);
    EndLoop(cont, _fs->Pos());
    EndScope(nlocals, depth);
  }

  void ForEachStatement() {
    Lex();
    Expect('(');
    std::string keyname, valname = ExpectIdentifier();
    if (Tok() == ',') {
      Lex();
      keyname = valname;
      valname = ExpectIdentifier();
    }
    Expect(TK_IN);
    SQInteger nlocals = (SQInteger)_fs->_locals.size();
    SQInteger depth = _fs->_depth;
    Exp e = Expression();
    // The iterator is listed among a frame's locals only when the container is a local itself.
    bool listIterator = e.kind == E_LOCAL;
    Materialize(e);
    Expect(')');
    // Slots: container, iterator, key, value. They are declared index, value, iterator (the
    // container stays nameless), which is the order debuggers list them in.
    SQInteger base = _fs->_depth - 1;
    Emit(OP_PUSHNULL, 0, 1);
    Emit(OP_PUSHNULL, 0, 1);
    Emit(OP_PUSHNULL, 0, 1);
    DeclareLocal(MakeString(_vm, ""), base);
    DeclareLocal(Str(keyname.empty() ? "@INDEX@" : keyname), base + 2);
    DeclareLocal(Str(valname), base + 3);
    if (listIterator) DeclareLocal(MakeString(_vm, "@ITERATOR@"), base + 1);
    SQInteger start = _fs->Pos();
    SQInteger fe = Emit(OP_FOREACH, 0, 0, 0, (uint16_t)base);
    BeginLoop(true);
    ScopedStatement();
    EmitJumpBack(start);
    PatchHere(fe);
    EndLoop(start, _fs->Pos());
    EndScope(nlocals, depth);
  }

  void SwitchStatement() {
    Lex();
    SQInteger nlocals = (SQInteger)_fs->_locals.size();
    SQInteger depth = _fs->_depth;
    Condition();
    SQInteger tmp = _fs->PushLocal(MakeString(_vm, ""));
    Expect('{');
    BeginLoop(false);
    SQInteger pendingtest = -1;     // JZ of the previous case test: jumps to the next test
    SQInteger pendingfall = -1;     // JMP at the end of the previous body: falls into the next body
    bool hasdefault = false;
    while (Tok() == TK_CASE) {
      Lex();
      if (pendingtest >= 0) PatchHere(pendingtest);
      Emit(OP_LOADLOCAL, tmp, 1);
      Exp c = Expression();
      Materialize(c);
      Emit(OP_EQ, 0, -1);
      pendingtest = EmitJump(OP_JZ, -1);
      Expect(':');
      if (pendingfall >= 0) PatchHere(pendingfall);
      CaseBody();
      pendingfall = Emit(OP_JMP);
    }
    if (pendingtest >= 0) PatchHere(pendingtest);
    if (Tok() == TK_DEFAULT) {
      hasdefault = true;
      Lex();
      Expect(':');
      if (pendingfall >= 0) PatchHere(pendingfall);
      pendingfall = -1;
      CaseBody();
    }
    (void)hasdefault;
    Expect('}');
    if (pendingfall >= 0) PatchHere(pendingfall);
    SQInteger end = _fs->Pos();
    EndLoop(end, end);
    EndScope(nlocals, depth);
  }

  void CaseBody() {
    SQInteger nlocals = (SQInteger)_fs->_locals.size();
    SQInteger depth = _fs->_depth;
    while (Tok() != TK_CASE && Tok() != TK_DEFAULT && Tok() != '}') {
      if (Tok() == TK_EOF) Error("expected '}'");
      Statement();
      EndOfStatement();
    }
    EndScope(nlocals, depth);
  }

  void TryCatchStatement() {
    Lex();
    SQInteger trap = Emit(OP_PUSHTRAP);
    _fs->_ntraps++;
    ScopedStatement();
    _fs->_ntraps--;
    Emit(OP_POPTRAP, 1);
    SQInteger jend = EmitJump(OP_JMP, 0);
    PatchHere(trap);
    Expect(TK_CATCH);
    Expect('(');
    std::string name = ExpectIdentifier();
    Expect(')');
    SQInteger nlocals = (SQInteger)_fs->_locals.size();
    SQInteger depth = _fs->_depth;
    _fs->_depth++;  // the VM pushes the error at the handler
    if (_fs->_depth > _fs->_maxdepth) _fs->_maxdepth = _fs->_depth;
    _fs->PushLocal(Str(name));
    ScopedStatement();
    EndScope(nlocals, depth);
    PatchHere(jend);
  }

  void LocalDeclStatement() {
    Lex();
    if (Tok() == TK_FUNCTION) {
      Lex();
      // The function's own name is not in scope inside its body: the local starts after it.
      std::string name = ExpectIdentifier();
      FunctionExp(Str(name), false);
      _fs->PushLocal(Str(name));
      return;
    }
    for (;;) {
      std::string name = ExpectIdentifier();
      if (Tok() == '=') {
        Lex();
        Exp e = Expression();
        Materialize(e);
      } else {
        Emit(OP_PUSHNULL, 0, 1);
      }
      _fs->PushLocal(Str(name));
      if (Tok() != ',') break;
      Lex();
    }
  }

  void FunctionStatement() {
    Lex();
    // function a::b::c() stores into the object named before the last part; the first name is
    // looked up in `this` (then the root table), never among locals or constants.
    std::string name = ExpectIdentifier();
    Exp target;
    bool first = true;
    while (Tok() == TK_DOUBLE_COLON) {
      Lex();
      if (first) {
        Emit(OP_LOADLOCAL, 0, 1);
        target.kind = E_FIELDK;
        target.idx = _fs->Literal(Str(name));
        target.rootfallback = true;
        target.objlocal = 0;
        target.objfrom = _fs->Pos();
        first = false;
      }
      Materialize(target);
      name = ExpectIdentifier();
      target.kind = E_FIELDK;
      target.idx = _fs->StringLiteral(name);
      target.rootfallback = false;
      target.objlocal = -1;
    }
    if (first) {
      Emit(OP_LOADLOCAL, 0, 1);
    } else {
      // target describes obj.name: keep the object on the stack, drop the pending access
      target.kind = E_VALUE;
    }
    Emit(OP_PUSHLIT, _fs->StringLiteral(name), 1);
    FunctionExp(Str(name), false);
    Emit(OP_NEWSLOT, 0, -3);
  }

  // class <slot> ...: the name is any expression that ends in a slot (a, ::a, t.a, t[k]);
  // a local cannot take a class this way.
  void ClassStatement() {
    Lex();
    Exp target = Postfix(Primary());
    if (target.kind == E_LOCAL || target.kind == E_OUTER)
      Error("cannot create a class in a local with the syntax(class <local>)");
    if (target.kind != E_FIELDK && target.kind != E_FIELD) Error("invalid class name");
    KeyOnStack(target);
    ClassExp();
    Emit(OP_NEWSLOT, 0, -3);
  }

  SQObjectPtr ConstValue() {
    SQObjectPtr v;
    bool neg = false;
    if (Tok() == '-') {
      neg = true;
      Lex();
    }
    switch (Tok()) {
      case TK_INTEGER: v = neg ? (SQInteger)(0 - (SQUnsignedInteger)_lex._nvalue) : _lex._nvalue; break;
      case TK_FLOAT: v = neg ? -_lex._fvalue : _lex._fvalue; break;
      case TK_STRING_LITERAL:
        if (neg) Error("scalar expected : integer, float");
        v = MakeString(_vm, _lex._svalue.data(), (SQInteger)_lex._svalue.size());
        break;
      case TK_TRUE:
      case TK_FALSE:
        if (neg) Error("scalar expected : integer, float");
        v = SQObjectPtr(Tok() == TK_TRUE);
        break;
      default: Error(neg ? "scalar expected : integer, float" : "scalar expected : integer, float, or string");
    }
    Lex();
    return v;
  }

  void EnumStatement() {
    Lex();
    std::string name = ExpectIdentifier();
    Expect('{');
    SQTable *t = SQTable::Create(_ss, 0);
    SQObjectPtr tt(t);
    SQInteger next = 0;
    while (Tok() != '}') {
      std::string key = ExpectIdentifier();
      SQObjectPtr val;
      if (Tok() == '=') {
        Lex();
        val = ConstValue();
      } else {
        val = next++;
      }
      t->NewSlot(Str(key), val);
      if (Tok() == ',') Lex();
    }
    Lex();
    _table(_ss->_consts)->NewSlot(Str(name), tt);
  }

  void ConstStatement() {
    Lex();
    std::string name = ExpectIdentifier();
    Expect('=');
    SQObjectPtr v = ConstValue();
    _table(_ss->_consts)->NewSlot(Str(name), v);
    OptionalSemicolon();
  }

  // ---- expressions --------------------------------------------------------------------------
  // exp, exp, ...: every expression but the last is evaluated for its effects only.
  Exp CommaExpr() {
    Exp e = Expression();
    while (Tok() == ',') {
      Lex();
      DiscardExp(e);
      e = Expression();
    }
    return e;
  }

  Exp Expression() {
    NestGuard guard(*this);
    Exp e = LogicalOr();
    switch (Tok()) {
      case '=':
      case TK_NEWSLOT:
      case TK_PLUSEQ:
      case TK_MINUSEQ:
      case TK_MULEQ:
      case TK_DIVEQ:
      case TK_MODEQ: return Assignment(e);
      case '?': {
        Lex();
        Materialize(e);
        SQInteger jz = EmitJump(OP_JZ, -1);
        Exp a = Expression();
        Materialize(a);
        SQInteger jend = EmitJump(OP_JMP, -1);
        Expect(':');
        PatchHere(jz);
        Exp b = Expression();
        Materialize(b);
        PatchHere(jend);
        return ValueExp();
      }
      default: return e;
    }
  }

  static uint8_t CompoundOp(SQInteger tok) {
    switch (tok) {
      case TK_PLUSEQ: return '+';
      case TK_MINUSEQ: return '-';
      case TK_MULEQ: return '*';
      case TK_DIVEQ: return '/';
      default: return '%';
    }
  }

  Exp Assignment(Exp e) {
    SQInteger op = Tok();
    // What cannot be assigned is refused at the operator, before the right side is read.
    if (e.kind == E_VALUE && e.isbase) Error("'base' cannot be modified");
    if (e.isbase) Error("can't assign expression");
    bool target = e.kind == E_LOCAL || e.kind == E_OUTER || e.kind == E_FIELDK || e.kind == E_FIELD;
    if (e.paren || !(target || (e.kind == E_VALUE && e.postinc == 1 && op == '='))) Error("can't assign expression");
    Lex();
    if (e.kind == E_VALUE && e.postinc == 1 && op == '=') {
      // The copy takes the value; the local keeps its incremented one.
      Exp r = Expression();
      Materialize(r);
      Emit(OP_SWAP);
      Emit(OP_POP, 1, -1);
      return ValueExp();
    }
    switch (e.kind) {
      case E_LOCAL:
      case E_OUTER: {
        if (op == TK_NEWSLOT) {
          Expression();
          Error("can't 'create' a local slot");
        }
        uint8_t load = e.kind == E_LOCAL ? OP_LOADLOCAL : OP_LOADOUTER;
        uint8_t store = e.kind == E_LOCAL ? OP_STORELOCAL : OP_STOREOUTER;
        if (op != '=' && e.kind == E_LOCAL) {
          // The local is combined in place once the right side is known.
          Exp r = Expression();
          Materialize(r);
          Emit(OP_ARITHLOCAL, e.idx, 0, CompoundOp(op));
          return ValueExp();
        }
        // A compound assignment reads its target after the right side has run.
        Exp r = Expression();
        Materialize(r);
        if (op != '=') {
          Emit(load, e.idx, 1);
          Emit(OP_ARITHR, 0, -1, CompoundOp(op));
        }
        Emit(store, e.idx, 0, 1);
        return ValueExp();
      }
      case E_FIELDK:
        if (op != TK_NEWSLOT) {
          // The key stays in the instruction: obj value [old value] -> value.
          Exp r = Expression();
          Materialize(r);
          ReloadLocal(e.objlocal, e.objfrom, 1);
          if (op != '=') {
            if (e.objlocal >= 0 && e.objlocal <= 0xFFFF) {
              Emit(OP_GETLOCALK, e.idx, 1, e.rootfallback ? 1 : 0, (uint16_t)e.objlocal);
            } else {
              Emit(OP_DUP, 1, 1);
              Emit(OP_GETK, e.idx, 0, e.rootfallback ? 1 : 0);
            }
            Emit(OP_ARITHR, 0, -1, CompoundOp(op));
          }
          Emit(OP_SETK, e.idx, -1, e.rootfallback ? 1 : 0);
          return ValueExp();
        }
        [[fallthrough]];
      case E_FIELD: {
        KeyOnStack(e);
        Exp r = Expression();
        Materialize(r);
        ReloadLocal(e.objlocal, e.objfrom, 2);
        ReloadLocal(e.keylocal, e.keyfrom, 1);
        if (op == TK_NEWSLOT) {
          Emit(OP_NEWSLOT, 0, -3);
          Exp n;
          n.kind = E_NONE;
          n.idx = _fs->Pos();
          return n;
        }
        if (op != '=') {
          Emit(OP_DUP, 2, 1);
          Emit(OP_DUP, 2, 1);
          Emit(OP_GET, 0, -1, e.rootfallback ? 1 : 0);
          Emit(OP_ARITHR, 0, -1, CompoundOp(op));
        }
        Emit(OP_SET, 0, -2, e.rootfallback ? 1 : 0);
        return ValueExp();
      }
      default: Error("can't assign expression");
    }
  }

  Exp LogicalOr() {
    Exp e = LogicalAnd();
    while (Tok() == TK_OR) {
      Lex();
      Materialize(e);
      SQInteger j = EmitJump(OP_ORJ, 0);
      _fs->_depth--;  // the left value is dropped on the fall-through path
      Exp r = LogicalOr();
      Materialize(r);
      PatchHere(j);
      e = ValueExp();
    }
    return e;
  }

  Exp LogicalAnd() {
    Exp e = BitwiseOr();
    for (;;) {
      if (Tok() == TK_AND) {
        Lex();
        Materialize(e);
        SQInteger j = EmitJump(OP_ANDJ, 0);
        _fs->_depth--;
        Exp r = LogicalAnd();
        Materialize(r);
        PatchHere(j);
        e = ValueExp();
      } else {
        return e;
      }
    }
  }

  // Binary operator levels, lowest first.
  int Precedence(SQInteger tok) const {
    switch (tok) {
      case '|': return 1;
      case '^': return 2;
      case '&': return 3;
      case TK_EQ:
      case TK_NE:
      case TK_3WAYSCMP: return 4;
      case '<':
      case '>':
      case TK_LE:
      case TK_GE:
      case TK_IN:
      case TK_INSTANCEOF: return 5;
      case TK_SHIFTL:
      case TK_SHIFTR:
      case TK_USHIFTR: return 6;
      case '+':
      case '-': return 7;
      case '*':
      case '/':
      case '%': return 8;
      default: return 0;
    }
  }

  void EmitBinary(SQInteger tok) {
    switch (tok) {
      case TK_EQ: Emit(OP_EQ, 0, -1); break;
      case TK_NE: Emit(OP_NE, 0, -1); break;
      case TK_3WAYSCMP: Emit(OP_CMP3, 0, -1); break;
      case '<': Emit(OP_CMP, 0, -1, CMP_LT); break;
      case '>': Emit(OP_CMP, 0, -1, CMP_GT); break;
      case TK_LE: Emit(OP_CMP, 0, -1, CMP_LE); break;
      case TK_GE: Emit(OP_CMP, 0, -1, CMP_GE); break;
      case TK_IN: Emit(OP_IN, 0, -1); break;
      case TK_INSTANCEOF: Emit(OP_INSTANCEOF, 0, -1); break;
      case TK_SHIFTL: EmitArith('<'); break;
      case TK_SHIFTR: EmitArith('>'); break;
      case TK_USHIFTR: EmitArith('U'); break;
      default: EmitArith((uint8_t)tok); break;
    }
  }
  // An arithmetic operator whose right operand is an integer constant takes it as its operand.
  void EmitArith(uint8_t op) {
    SQInstr *last = _fs->MergeableLast();
    if (last && last->op == OP_PUSHINT) {
      last->op = OP_ARITHK;
      last->a = op;
      _fs->_depth -= 1;
      return;
    }
    Emit(OP_ARITH, 0, -1, op);
  }

  Exp BitwiseOr() { return Binary(1); }

  Exp Binary(int minprec) {
    Exp e = Unary();
    for (;;) {
      int p = Precedence(Tok());
      if (p == 0 || p < minprec) return e;
      SQInteger op = Tok();
      Lex();
      SQInteger late = e.kind == E_LOCAL ? e.idx : -1;
      Materialize(e);
      SQInteger from = _fs->Pos();
      Exp r = Binary(p + 1);
      Materialize(r);
      ReloadLocal(late, from, 1);
      EmitBinary(op);
      e = ValueExp();
    }
  }

  Exp Unary() {
    NestGuard guard(*this);
    switch (Tok()) {
      case '-': {
        Lex();
        if (Tok() == TK_INTEGER || Tok() == TK_FLOAT) {
          // Fold negative literals so that the most negative integer is representable.
          SQObjectPtr v = Tok() == TK_INTEGER ? SQObjectPtr((SQInteger)(0 - (SQUnsignedInteger)_lex._nvalue))
                                              : SQObjectPtr(-_lex._fvalue);
          Lex();
          PushLiteral(v);
          return Postfix(ValueExp());
        }
        Exp e = Unary();
        Materialize(e);
        Emit(OP_NEG);
        return ValueExp();
      }
      case '!': {
        Lex();
        Exp e = Unary();
        Materialize(e);
        Emit(OP_NOT);
        return ValueExp();
      }
      case '~': {
        Lex();
        Exp e = Unary();
        Materialize(e);
        Emit(OP_BNOT);
        return ValueExp();
      }
      case TK_TYPEOF: {
        Lex();
        Exp e = Unary();
        Materialize(e);
        Emit(OP_TYPEOF);
        return ValueExp();
      }
      case TK_RESUME: {
        Lex();
        Exp e = Unary();
        Materialize(e);
        Emit(OP_RESUME);
        return ValueExp();
      }
      case TK_CLONE: {
        Lex();
        Exp e = Unary();
        Materialize(e);
        Emit(OP_CLONE);
        return ValueExp();
      }
      case TK_DELETE: {
        Lex();
        Exp e = Unary();
        if ((e.kind == E_LOCAL || e.kind == E_OUTER) && !e.paren) Error("cannot delete an (outer) local");
        if ((e.kind != E_FIELD && e.kind != E_FIELDK) || e.isbase) Error("can't delete an expression");
        KeyOnStack(e);
        Emit(OP_DELETE, 0, -1);
        return ValueExp();
      }
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        int delta = Tok() == TK_PLUSPLUS ? 1 : -1;
        Lex();
        Exp e = Unary();
        return IncDec(e, delta, false);
      }
      default: return Postfix(Primary());
    }
  }

  Exp IncDec(Exp e, int delta, bool postfix) {
    uint8_t d = (uint8_t)(int8_t)delta;
    if (e.paren || (e.isbase && e.kind != E_VALUE)) Error("can't '++' or '--' an expression");
    if (!postfix && e.kind == E_VALUE && e.postinc == 1) {
      // ++a++: the copy of the old value is what changes.
      Emit(OP_INC, 0, 0, d);
      return ValueExp();
    }
    if (!postfix && e.kind == E_VALUE && e.postinc == 2) {
      // ++x++ on a free variable: it changes twice and gives its new value.
      Emit(OP_POP, 1, -1);
      e.kind = E_OUTER;
    }
    switch (e.kind) {
      case E_LOCAL: {
        if (postfix) {
          Emit(OP_INCLOCAL, e.idx, 1, d, 2);
          Exp r = ValueExp();
          r.postinc = 1;
          return r;
        }
        // The result is the local itself, read where it is used.
        Emit(OP_INCLOCAL, e.idx, 0, d, 0);
        e.paren = true;
        return e;
      }
      case E_OUTER:
        Emit(OP_LOADOUTER, e.idx, 1);
        if (postfix) {
          Emit(OP_DUP, 0, 1);
          Emit(OP_INC, 0, 0, d);
          Emit(OP_STOREOUTER, e.idx, -1, 0);
          Exp r = ValueExp();
          r.postinc = 2;
          r.idx = e.idx;
          return r;
        }
        Emit(OP_INC, 0, 0, d);
        Emit(OP_STOREOUTER, e.idx, 0, 1);
        break;
      case E_FIELDK:
      case E_FIELD:
        KeyOnStack(e);
        Emit(OP_DUP, 1, 1);
        Emit(OP_DUP, 1, 1);
        Emit(OP_GET, 0, -1, e.rootfallback ? 1 : 0);
        if (postfix) {
          Emit(OP_ROT3);
          Emit(OP_DUP, 2, 1);
          Emit(OP_INC, 0, 0, d);
          Emit(OP_SET, 0, -2, e.rootfallback ? 1 : 0);
          Emit(OP_POP, 1, -1);
        } else {
          Emit(OP_INC, 0, 0, d);
          Emit(OP_SET, 0, -2, e.rootfallback ? 1 : 0);
        }
        break;
      default: Error("can't '++' or '--' an expression");
    }
    return ValueExp();
  }

  Exp ResolveIdentifier(const std::string &name) {
    SQObjectPtr key = Str(name);
    Exp e;
    SQInteger slot = _fs->FindLocal(key);
    if (slot >= 0) {
      e.kind = E_LOCAL;
      e.idx = slot;
      return e;
    }
    SQInteger outer = ResolveOuter(_fs, key);
    if (outer >= 0) {
      e.kind = E_OUTER;
      e.idx = outer;
      return e;
    }
    SQObjectPtr cval;
    if (_table(_ss->_consts)->Get(key, cval)) {
      if (sq_type(cval) == OT_TABLE) {
        // An enum: its name is only ever followed by one of its members.
        Expect('.');
        std::string m = ExpectIdentifier();
        SQObjectPtr mv;
        if (!_table(cval)->Get(Str(m), mv)) {
          std::string text = "invalid constant [" + name + "." + m + "]";
          Error("%s", text.c_str());
        }
        PushLiteral(mv);
        return ValueExp();
      }
      PushLiteral(cval);
      return ValueExp();
    }
    Emit(OP_LOADLOCAL, 0, 1);
    e.kind = E_FIELDK;
    e.idx = _fs->Literal(key);
    e.rootfallback = true;
    e.objlocal = 0;
    e.objfrom = _fs->Pos();
    return e;
  }

  static SQInteger ResolveOuter(SQFuncState *fs, const SQObjectPtr &key) {
    SQInteger idx = fs->FindOuter(key);
    if (idx >= 0) return idx;
    if (!fs->_parent) return -1;
    SQFuncState *p = fs->_parent;
    for (SQInteger i = (SQInteger)p->_locals.size() - 1; i >= 0; i--) {
      if (SQRawEqual(p->_locals[i].name, key)) {
        p->_locals[i].captured = true;
        return fs->AddOuter(key, OUTER_FROM_LOCAL, p->_locals[i].slot);
      }
    }
    SQInteger pidx = ResolveOuter(p, key);
    if (pidx < 0) return -1;
    return fs->AddOuter(key, OUTER_FROM_OUTER, pidx);
  }

  Exp Primary() {
    switch (Tok()) {
      case TK_INTEGER: {
        SQObjectPtr v(_lex._nvalue);
        Lex();
        PushLiteral(v);
        return ValueExp();
      }
      case TK_FLOAT: {
        SQObjectPtr v(_lex._fvalue);
        Lex();
        PushLiteral(v);
        return ValueExp();
      }
      case TK_STRING_LITERAL: {
        Emit(OP_PUSHLIT, _fs->StringLiteral(_lex.Text()), 1);
        Lex();
        return ValueExp();
      }
      case TK_NULL: Lex(); Emit(OP_PUSHNULL, 0, 1); return ValueExp();
      case TK_TRUE: Lex(); Emit(OP_PUSHBOOL, 1, 1); return ValueExp();
      case TK_FALSE: Lex(); Emit(OP_PUSHBOOL, 0, 1); return ValueExp();
      case TK___LINE__: PushLiteral(SQObjectPtr(Line())); Lex(); return ValueExp();
      case TK___FILE__: PushLiteral(_source); Lex(); return ValueExp();
      case TK_IDENTIFIER:
      case TK_CONSTRUCTOR: {
        std::string name = ExpectIdentifier();
        return ResolveIdentifier(name);
      }
      case TK_THIS: {
        Lex();
        Exp e;
        e.kind = E_LOCAL;
        e.idx = 0;
        return e;
      }
      case TK_RAWCALL: {
        // rawcall(f, this, args...): calls f with the given `this`.
        Lex();
        Expect('(');
        SQInteger nargs = 0;
        while (Tok() != ')') {
          Exp a = Expression();
          Materialize(a);
          nargs++;
          // Arguments may go without commas; a comma must be followed by one.
          if (Tok() == ',') {
            Lex();
            if (Tok() == ')') Error("expression expected, found ')'");
          }
        }
        Lex();
        if (nargs < 2) Error("rawcall requires at least 2 parameters (callee and this)");
        Emit(OP_RAWCALL, nargs - 1, -(nargs - 1));
        return ValueExp();
      }
      case TK_BASE: {
        Lex();
        Emit(OP_LOADBASE, 0, 1);
        Exp e = ValueExp();
        e.isbase = true;
        return e;
      }
      case TK_DOUBLE_COLON: {
        Lex();
        Emit(OP_LOADROOT, 0, 1);
        Exp e;
        e.kind = E_FIELDK;
        e.idx = _fs->StringLiteral(ExpectIdentifier());
        return e;
      }
      case '(': {
        Lex();
        Exp e = CommaExpr();
        Expect(')');
        if (e.kind == E_LOCAL) {
          e.paren = true;
          return e;
        }
        Materialize(e);
        return ValueExp();
      }
      case '[': {
        Lex();
        // The array is made with room for the elements the literal lists.
        SQInteger pos = Emit(OP_NEWARRAY, 0, 1);
        SQInteger count = 0;
        while (Tok() != ']') {
          Exp v = Expression();
          Materialize(v);
          Emit(OP_APPEND, 0, -1);
          count++;
          if (Tok() == ',') Lex();
        }
        _fs->_proto->_instructions[(size_t)pos].arg = (int32_t)(count < (1 << 16) ? count : (1 << 16));
        Lex();
        return ValueExp();
      }
      case '{': {
        Lex();
        SQInteger pos = Emit(OP_NEWTABLE, 0, 1);
        TableBody('}', pos);
        return ValueExp();
      }
      case TK_FUNCTION: {
        Lex();
        FunctionExp(SQObjectPtr(), false);  // anonymous: no name
        return ValueExp();
      }
      case '@': {
        Lex();
        FunctionExp(SQObjectPtr(), true);
        return ValueExp();
      }
      case TK_CLASS: {
        Lex();
        ClassExp();
        return ValueExp();
      }
      case TK_TYPEOF:
      case TK_CLONE:
      case TK_RESUME:
      case TK_DELETE:
      case '-':
      case '!':
      case '~': return Unary();
      default: Error("expression expected");
    }
  }

  // Entries of a table literal or attribute block; the table is on top of the stack. The table
  // is created with room for the entries (newtablepos is its NEWTABLE instruction).
  void TableBody(SQInteger terminator, SQInteger newtablepos) {
    SQInteger count = 0;
    while (Tok() != terminator) {
      count++;
      Emit(OP_DUP, 0, 1);
      if (Tok() == TK_FUNCTION || Tok() == TK_CONSTRUCTOR) {
        bool ctor = Tok() == TK_CONSTRUCTOR;
        Lex();
        std::string name = ctor ? std::string("constructor") : ExpectIdentifier();
        Emit(OP_PUSHLIT, _fs->StringLiteral(name), 1);
        FunctionExp(Str(name), false);
      } else if (Tok() == '[') {
        Lex();
        Exp k = CommaExpr();
        Materialize(k);
        Expect(']');
        Expect('=');
        Exp v = Expression();
        Materialize(v);
      } else if (Tok() == TK_STRING_LITERAL) {
        Emit(OP_PUSHLIT, _fs->StringLiteral(_lex.Text()), 1);
        Lex();
        Expect(':');
        Exp v = Expression();
        Materialize(v);
      } else {
        std::string name = ExpectIdentifier();
        Emit(OP_PUSHLIT, _fs->StringLiteral(name), 1);
        Expect('=');
        Exp v = Expression();
        Materialize(v);
      }
      Emit(OP_NEWSLOT, 0, -3);
      if (Tok() == ',') Lex();
    }
    Lex();
    _fs->_proto->_instructions[newtablepos].arg = (int32_t)count;
  }

  void ClassExp() {
    uint8_t flags = 0;
    if (Tok() == TK_EXTENDS) {
      Lex();
      Exp b = Expression();
      Materialize(b);
      flags |= 1;
    }
    if (Tok() == TK_ATTR_OPEN) {
      Lex();
      SQInteger pos = Emit(OP_NEWTABLE, 0, 1);
      TableBody(TK_ATTR_CLOSE, pos);
      flags |= 2;
    }
    Emit(OP_NEWCLASS, 0, 1 - ((flags & 1) ? 1 : 0) - ((flags & 2) ? 1 : 0), flags);
    Expect('{');
    while (Tok() != '}') {
      bool hasattrs = false;
      Emit(OP_DUP, 0, 1);
      if (Tok() == TK_ATTR_OPEN) {
        // Attributes go after the value: park them in a table until the member is stored.
        Lex();
        SQInteger pos = Emit(OP_NEWTABLE, 0, 1);
        TableBody(TK_ATTR_CLOSE, pos);
        hasattrs = true;
      }
      bool isstatic = false;
      if (Tok() == TK_STATIC) {
        isstatic = true;
        Lex();
      }
      if (Tok() == TK_FUNCTION || Tok() == TK_CONSTRUCTOR) {
        bool ctor = Tok() == TK_CONSTRUCTOR;
        Lex();
        std::string name = ctor ? std::string("constructor") : ExpectIdentifier();
        Emit(OP_PUSHLIT, _fs->StringLiteral(name), 1);
        FunctionExp(Str(name), false);
      } else if (Tok() == '[') {
        Lex();
        Exp k = Expression();
        Materialize(k);
        Expect(']');
        Expect('=');
        Exp v = Expression();
        Materialize(v);
      } else {
        std::string name = ExpectIdentifier();
        Emit(OP_PUSHLIT, _fs->StringLiteral(name), 1);
        Expect('=');
        Exp v = Expression();
        Materialize(v);
      }
      if (hasattrs) {
        // stack: class attrs key value -> class key value attrs
        Emit(OP_ROT3);
        Emit(OP_ROT3);
        Emit(OP_NEWSLOTA, 0, -4, isstatic ? 1 : 0);
      } else {
        Emit(OP_PUSHNULL, 0, 1);
        Emit(OP_NEWSLOTA, 0, -4, isstatic ? 1 : 0);
      }
      if (Tok() == ';') Lex();
    }
    Lex();
    Emit(OP_CLASSDONE);
  }

  // Parses parameters and body; leaves the closure on the stack of the enclosing function.
  // An environment in brackets before the parameters ([env]) is bound to the closure when it is
  // made, as bindenv would bind it.
  void FunctionExp(const SQObjectPtr &name, bool lambda) {
    bool hasenv = false;
    if (Tok() == '[') {
      Lex();
      Exp env = Expression();
      Materialize(env);
      Expect(']');
      hasenv = true;
    }
    Expect('(');
    auto child = std::make_unique<SQFuncState>(_ss, _fs, _source);
    SQFuncState *fs = child.get();
    fs->_proto->_name = name;
    fs->_proto->_firstline = Line();
    fs->_proto->_parameters.push_back(MakeString(_vm, "this"));
    fs->_depth = 1;
    fs->_maxdepth = 1;
    {
      SQLocal l;
      l.name = MakeString(_vm, "this");
      l.slot = 0;
      l.startop = 0;
      fs->_locals.push_back(l);
    }
    SQInteger ndefaults = 0;
    while (Tok() != ')') {
      if (Tok() == TK_VARPARAMS) {
        if (ndefaults > 0) Error("function with default parameters cannot have variable number of parameters");
        Lex();
        fs->_proto->_varparams = true;
        if (Tok() != ')') Error("expected ')'");
        break;
      }
      std::string pname = ExpectIdentifier();
      SQObjectPtr pn = Str(pname);
      fs->_proto->_parameters.push_back(pn);
      SQLocal l;
      l.name = pn;
      l.slot = fs->_depth;
      l.startop = 0;
      fs->_locals.push_back(l);
      fs->_depth++;
      if (Tok() == '=') {
        Lex();
        Exp d = Expression();  // evaluated by the enclosing function when the closure is made
        Materialize(d);
        ndefaults++;
      } else if (ndefaults > 0) {
        Error("expected '='");
      }
      if (Tok() == ',') Lex();
      else if (Tok() != ')') Error("expected ')' or ','");
    }
    Lex();
    fs->_proto->_nparams = (SQInteger)fs->_proto->_parameters.size();
    fs->_proto->_ndefaultparams = ndefaults;
    if (fs->_proto->_varparams) {
      SQLocal l;
      l.name = MakeString(_vm, "vargv");
      l.slot = fs->_depth;
      l.startop = 0;
      fs->_locals.push_back(l);
      fs->_depth++;
    }
    if (fs->_depth > fs->_maxdepth) fs->_maxdepth = fs->_depth;
    SQFuncState *saved = _fs;
    _fs = fs;
    if (lambda) {
      Exp e = Expression();
      Materialize(e);
      // A lambda's body returns its value: a call there reuses the frame as `return f()` does.
      auto &code = _fs->_proto->_instructions;
      if (!code.empty() && code.back().op == OP_CALL) code.back().op = OP_TAILCALL;
      Emit(OP_RETURN, 0, -1, 1);
    } else {
      Statement(false);
    }
    // The closing return takes the line the body ends on.
    fs->AddLineInfos(_lex._prevnewline ? _lex._lasttokenline : _lex._currentline, _lineinfo, true);
    Emit(OP_RETURN, 0, 0, 0);
    _fs = saved;
    SQFunctionProto *p = fs->Finish();
    SQObjectPtr po(p);
    p->_uiRef--;  // Finish handed over the state's reference; po now owns it
    _fs->_proto->_functions.push_back(po);
    SQInteger idx = (SQInteger)_fs->_proto->_functions.size() - 1;
    Emit(OP_PUSHFUNC, idx, 1 - ndefaults - (hasenv ? 1 : 0), hasenv ? 1 : 0, (uint16_t)ndefaults);
  }

  // f() { a = 1, [k] = 2 }: the block after a call sets members of its result, which stays on
  // the stack. Each entry is an assignment (the members must exist or be taken by _set).
  void InitializerBlock() {
    Lex();
    while (Tok() != '}') {
      Emit(OP_DUP, 0, 1);
      if (Tok() == '[') {
        Lex();
        Exp k = CommaExpr();
        Materialize(k);
        Expect(']');
      } else {
        std::string name = ExpectIdentifier();
        Emit(OP_PUSHLIT, _fs->StringLiteral(name), 1);
      }
      Expect('=');
      Exp v = Expression();
      Materialize(v);
      Emit(OP_SET, 0, -3, 0, 1);
      if (Tok() == ',') Lex();
    }
    Lex();
  }

  Exp Postfix(Exp e) {
    for (;;) {
      switch (Tok()) {
        case '.': {
          Lex();
          std::string name = ExpectIdentifier();
          // base.x is a plain value that calls take the current `this` with; x.y after it is not.
          bool isbase = e.isbase && e.kind == E_VALUE;
          SQInteger objlocal = e.kind == E_LOCAL ? e.idx : -1;
          Materialize(e);
          e = Exp();
          e.kind = E_FIELDK;
          e.idx = _fs->StringLiteral(name);
          e.isbase = isbase;
          e.objlocal = objlocal;
          e.objfrom = _fs->Pos();
          // A member of `this` named outright falls back to the root table as a bare name does.
          e.rootfallback = objlocal == 0;
          break;
        }
        case '[': {
          // An index may not start a line: there it would read as a new array or slot.
          if (_lex._prevnewline) Error("cannot break deref/or comma needed after [exp]=exp slot declaration");
          Lex();
          bool isbase = e.isbase && e.kind == E_VALUE;
          SQInteger objlocal = e.kind == E_LOCAL ? e.idx : -1;
          Materialize(e);
          SQInteger objfrom = _fs->Pos();
          Exp k = Expression();
          SQInteger keylocal = k.kind == E_LOCAL ? k.idx : -1;
          Materialize(k);
          Expect(']');
          e = Exp();
          e.kind = E_FIELD;
          e.isbase = isbase;
          e.objlocal = objlocal;
          e.objfrom = objfrom;
          e.rootfallback = objlocal == 0;
          e.keylocal = keylocal;
          e.keyfrom = _fs->Pos();
          break;
        }
        case '(': {
          Lex();
          PrepareCall(e);
          SQInteger nargs = 1;
          while (Tok() != ')') {
            Exp a = Expression();
            Materialize(a);
            nargs++;
            // Arguments may go without commas; a comma must be followed by one.
            if (Tok() == ',') {
              Lex();
              if (Tok() == ')') Error("expression expected, found ')'");
            }
          }
          Lex();
          Emit(OP_CALL, nargs, -nargs);
          e = ValueExp();
          if (Tok() == '{') InitializerBlock();
          break;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
          if (_lex._prevnewline) return e;
          int delta = Tok() == TK_PLUSPLUS ? 1 : -1;
          Lex();
          return IncDec(e, delta, true);
        }
        default: return e;
      }
    }
  }

  // Leaves the callee and its `this` on the stack.
  void PrepareCall(Exp &e) {
    if (e.isbase && (e.kind == E_FIELDK || e.kind == E_FIELD)) {
      Materialize(e);
      Emit(OP_LOADLOCAL, 0, 1);
      return;
    }
    switch (e.kind) {
      case E_FIELDK: {
        // A call on a local (`this` for globals and methods) reads the local in place.
        SQInstr *last = _fs->MergeableLast();
        if (last && last->op == OP_LOADLOCAL && last->arg >= 0 && last->arg <= 0xFFFF) {
          last->op = OP_PREPCALLLOCAL;
          last->b = (uint16_t)last->arg;
          last->arg = (int32_t)e.idx;
          last->a = e.rootfallback ? 1 : 0;
          _fs->_depth += 1;
          if (_fs->_depth > _fs->_maxdepth) _fs->_maxdepth = _fs->_depth;
          break;
        }
        Emit(OP_PREPCALLK, e.idx, 1, e.rootfallback ? 1 : 0);
        break;
      }
      case E_FIELD:
        Emit(OP_DUP, 1, 1);
        Emit(OP_DUP, 1, 1);
        Emit(OP_GET, 0, -1, e.rootfallback ? 1 : 0);
        Emit(OP_ROT3);
        Emit(OP_POP, 1, -1);
        break;
      default:
        Materialize(e);
        Emit(OP_LOADLOCAL, 0, 1);
        break;
    }
    e.kind = E_VALUE;
  }
};

struct BufferReader {
  const SQChar *buf;
  SQInteger size;
  SQInteger pos;
};

}  // namespace

bool CompileScript(SQVM *v, SQLEXREADFUNC rg, SQUserPointer up, const SQChar *sourcename, SQObjectPtr &out,
                   bool raiseerror, bool lineinfo) {
  Compiler c(v, rg, up, sourcename ? sourcename : "unnamed", lineinfo);
  try {
    SQFunctionProto *p = c.Compile();
    SQObjectPtr po(p);
    p->_uiRef--;
    if (!c.PaySource()) return false;
    SQClosure *cl = SQClosure::Create(v->_ss, p);
    out = SQObjectPtr(cl);
    return true;
  } catch (SQCompileStopped &) {
    return false;
  } catch (SQCompileError &e) {
    if (raiseerror && v->_ss->_compilererrorhandler) {
      v->_ss->_compilererrorhandler(v, e.message.c_str(), sourcename ? sourcename : "unnamed", c.ErrorLine(),
                                    c.ErrorColumn());
    }
    v->_lasterror = MakeString(v, e.message.c_str());
    return false;
  }
}
