// Bytecode serialisation: writes a compiled closure to a stream and reads it back, validating
// every index so that a damaged stream cannot make the VM read outside a function.
#include "sqvm.h"
#include "sqclosure.h"
#include "sqworkmeter.h"
#include <cstring>
#include <string>

namespace {

const uint32_t kStreamMagic = 0x53514952;  // "SQIR", stored as the bytes "RIQS"
const uint32_t kStreamTail = 0x4C494154;   // "TAIL"
// Upper bounds on counts read from a stream, so a damaged header cannot demand huge memory.
const SQInteger kMaxStreamCount = 1 << 24;
// Largest stack a function read from a stream may declare.
const SQInteger kMaxStreamStack = 1 << 16;
// Reader::Proto calls itself for each nested function, so this bounds its use of the C stack. The
// outermost function has depth 0, and depth 201 is refused.
const SQInteger kMaxNesting = 200;

// These values are written to the stream as type tags, so changing their order would make existing
// streams read wrongly.
enum : uint32_t { SER_NULL, SER_INTEGER, SER_FLOAT, SER_BOOL, SER_STRING };

// Each method returns false on failure and the callers chain them with &&, so nothing is written
// after the first error. The order of fields must match Reader exactly, as the stream carries no
// field names.
struct Writer {
  HSQUIRRELVM v;
  SQWRITEFUNC f;
  SQUserPointer up;
  // A short write counts as a failure; the rest is not tried again.
  bool Bytes(const void *p, SQInteger n) { return f(up, (SQUserPointer)p, n) == n; }
  // Numbers go out in the machine's own byte order. A reader of the other order sees a different
  // magic number and refuses the stream.
  bool U32(uint32_t x) { return Bytes(&x, 4); }
  bool I64(SQInteger x) { return Bytes(&x, 8); }
  bool Object(const SQObject &o) {
    switch (sq_type(o)) {
      case OT_NULL: return U32(SER_NULL);
      case OT_INTEGER: return U32(SER_INTEGER) && I64(_integer(o));
      case OT_FLOAT: return U32(SER_FLOAT) && Bytes(&_float(o), sizeof(SQFloat));
      case OT_BOOL: return U32(SER_BOOL) && I64(_integer(o));
      case OT_STRING: return U32(SER_STRING) && I64(_string(o)->_len) && Bytes(_string(o)->_val, _string(o)->_len);
      // Reports the type itself; sq_writeclosure keeps this message instead of a plain io error.
      default: v->SetError("cannot serialize a %s", GetTypeName(o)); return false;
    }
  }
  // After a failure the loops still run to their end, but ok stays false and no further call is
  // made. Nested functions are written in full, in place, by recursion.
  bool Proto(SQFunctionProto *p) {
    bool ok = Object(p->_sourcename) && Object(p->_name);
    // Instructions are written as one block of memory, so the layout of SQInstr is part of the
    // format. At 8 bytes each, three instructions give a count of 3 followed by 24 bytes.
    ok = ok && I64((SQInteger)p->_instructions.size()) &&
         Bytes(p->_instructions.data(), (SQInteger)(p->_instructions.size() * sizeof(SQInstr)));
    ok = ok && I64((SQInteger)p->_literals.size());
    for (auto &l : p->_literals) ok = ok && Object(l);
    ok = ok && I64((SQInteger)p->_functions.size());
    for (auto &f2 : p->_functions) ok = ok && Proto(_funcproto(f2));
    ok = ok && I64((SQInteger)p->_outervalues.size());
    for (auto &o : p->_outervalues) ok = ok && Object(o.name) && U32(o.source) && I64(o.index);
    ok = ok && I64((SQInteger)p->_parameters.size());
    for (auto &n : p->_parameters) ok = ok && Object(n);
    ok = ok && I64((SQInteger)p->_localvarinfos.size());
    for (auto &lv : p->_localvarinfos) ok = ok && Object(lv.name) && I64(lv.startop) && I64(lv.endop) && I64(lv.pos);
    ok = ok && I64((SQInteger)p->_lineinfos.size());
    for (auto &li : p->_lineinfos) ok = ok && I64(li.line) && I64(li.op);
    // The header values come after the lists, so the reader can check operands against the stack
    // size only once everything is read.
    ok = ok && I64(p->_ndefaultparams) && I64(p->_stacksize) && I64(p->_nparams) && U32(p->_varparams) &&
         U32(p->_bgenerator) && I64(p->_firstline);
    return ok;
  }
};

// Follows every path through a function with the stack depth each instruction leaves, and
// refuses code that would pop below its locals, grow past its declared stack size, address a
// slot above the top, or reach one instruction with two different depths.
bool CheckStackBalance(const SQFunctionProto *p) {
  // Slots are compared only with their upper limit here. Validate has to run first, as it refuses
  // negative slot operands.
  const auto &code = p->_instructions;
  SQInteger n = (SQInteger)code.size();
  // The depth on entry: the parameters, plus one slot for the extra arguments. Two parameters and
  // varparams give 3.
  SQInteger entry = p->_nparams + (p->_varparams ? 1 : 0);
  // -1 marks an instruction not reached yet. Each one enters the work list at most once, so the
  // walk ends even when the code has loops.
  std::vector<SQInteger> depth((size_t)n, -1);
  std::vector<SQInteger> work;
  // Records the depth on first arrival and demands the same depth on later ones. An index past the
  // end is refused too, so no path can run off the code.
  auto reach = [&](SQInteger at, SQInteger d) {
    if (at < 0 || at >= n || d < 0 || d > p->_stacksize) return false;
    if (depth[at] == -1) {
      depth[at] = d;
      work.push_back(at);
      return true;
    }
    return depth[at] == d;
  };
  if (!reach(0, entry)) return false;
  while (!work.empty()) {
    SQInteger i = work.back();
    work.pop_back();
    const SQInstr &in = code[i];
    // Jumps count from the following instruction: at index 10, an arg of -4 leads to 7.
    SQInteger d = depth[i], arg = in.arg, next = i + 1, target = i + 1 + arg;
    auto need = [&](SQInteger k) { return d >= k; };
    bool ok = true;
    switch (in.op) {
      // OP_CATCH leaves the depth alone because OP_PUSHTRAP has already counted the error's slot
      // for the handler.
      case OP_NOP: case OP_LINE: case OP_CATCH: case OP_POPTRAP: ok = reach(next, d); break;
      case OP_PUSHNULL: case OP_PUSHBOOL: case OP_PUSHINT: case OP_PUSHLIT: case OP_LOADOUTER:
      case OP_LOADROOT: case OP_LOADCONSTS: case OP_LOADBASE: case OP_NEWTABLE: case OP_NEWARRAY:
        ok = reach(next, d + 1);
        break;
      // The default values and the optional environment give way to one closure: at depth 5 with b
      // = 2 and a = 1, the new depth is 3.
      case OP_PUSHFUNC: ok = in.a <= 1 && need(in.b + in.a) && reach(next, d - in.b - in.a + 1); break;
      case OP_LOADLOCAL: ok = arg < d && reach(next, d + 1); break;
      case OP_DUP: ok = arg < d && reach(next, d + 1); break;
      case OP_RELOADLOCAL: ok = arg < d && in.a < d && reach(next, d); break;
      case OP_STORELOCAL: ok = need(1) && arg < d && reach(next, in.a ? d : d - 1); break;
      case OP_STOREOUTER: ok = need(1) && reach(next, in.a ? d : d - 1); break;
      // The parameters must stay on the stack. With an entry depth of 2 and a depth of 5, popping
      // 3 passes and popping 4 is refused.
      case OP_POP: ok = arg >= 0 && need(arg) && d - arg >= entry && reach(next, d - arg); break;
      case OP_SWAP: ok = need(2) && reach(next, d); break;
      case OP_ROT3: ok = need(3) && reach(next, d); break;
      case OP_GETK: case OP_NEG: case OP_NOT: case OP_BNOT: case OP_INC: case OP_TYPEOF: case OP_CLONE:
      case OP_RESUME: case OP_CLASSDONE:
        ok = need(1) && reach(next, d);
        break;
      case OP_GET: case OP_DELETE: case OP_ARITH: case OP_CMP: case OP_CMP3: case OP_EQ: case OP_NE:
      case OP_INSTANCEOF: case OP_IN: case OP_APPEND: case OP_ARITHR:
        ok = need(2) && reach(next, d - 1);
        break;
      case OP_SET: ok = need(3) && reach(next, in.b ? d - 3 : d - 2); break;
      case OP_CMPJZ: ok = need(2) && reach(target, d - 2) && reach(next, d - 2); break;
      case OP_PREPCALLK: ok = need(1) && reach(next, d + 1); break;
      case OP_ARITHK: ok = need(1) && reach(next, d); break;
      case OP_PREPCALLLOCAL: ok = in.b < d && reach(next, d + 2); break;
      case OP_GETLOCALK: ok = in.b < d && reach(next, d + 1); break;
      case OP_SETK: ok = need(2) && reach(next, in.b ? d - 2 : d - 1); break;
      case OP_CMPKJZ: {
        // The jump belongs to the OP_CMPJZ that follows and counts from the instruction after it.
        // At index 10, with an arg of 5 in instruction 11, it leads to 17, and the other path goes
        // on at 12. Only one value is popped, as the other operand is the constant.
        SQInteger after = i + 2, jump = i + 1 < n ? i + 2 + code[i + 1].arg : -1;
        ok = i + 1 < n && code[i + 1].op == OP_CMPJZ && need(1) && reach(jump, d - 1) && reach(after, d - 1);
        break;
      }
      // The top is the operand v, so the local must lie strictly below it.
      case OP_ARITHLOCAL: ok = need(1) && arg < d - 1 && reach(next, in.b ? d - 1 : d); break;
      case OP_NEWSLOT: ok = need(3) && reach(next, in.b ? d - 2 : d - 3); break;
      case OP_NEWSLOTA: ok = need(4) && reach(next, d - 4); break;
      case OP_INCLOCAL: ok = arg < d && reach(next, in.b ? d + 1 : d); break;
      case OP_JMP: ok = reach(target, d); break;
      case OP_JZ: case OP_JNZ: ok = need(1) && reach(target, d - 1) && reach(next, d - 1); break;
      // The two paths differ in depth: the jump keeps the tested value, while falling through pops
      // it.
      case OP_ANDJ: case OP_ORJ: ok = need(1) && reach(target, d) && reach(next, d - 1); break;
      // The callee and its arg arguments are replaced by one result. With arg = 3 the call needs 4
      // values, and depth 6 becomes 3.
      case OP_CALL: case OP_TAILCALL: case OP_RAWCALL: ok = arg >= 1 && need(arg + 1) && reach(next, d - arg); break;
      // A return ends its path, as a throw does, so no successor is recorded.
      case OP_RETURN: ok = !in.a || need(1); break;
      case OP_THROW: ok = need(1); break;
      case OP_YIELD: ok = (!in.a || need(1)) && reach(next, in.a ? d - 1 : d); break;
      case OP_NEWCLASS: {
        SQInteger pops = ((in.a & 1) ? 1 : 0) + ((in.a & 2) ? 1 : 0);
        // The base and the attributes, where present, are replaced by the class: a = 3 pops two
        // values and pushes one.
        ok = need(pops) && reach(next, d - pops + 1);
        break;
      }
      // The handler starts with the depth at this point plus one slot for the error, while normal
      // execution goes on at the same depth.
      case OP_PUSHTRAP: ok = reach(target, d + 1) && reach(next, d); break;
      case OP_CLOSE: ok = arg <= d && reach(next, d); break;
      // The loop uses four slots, b to b + 3, and all of them must lie below the top on both
      // paths.
      case OP_FOREACH: ok = in.b + 3 < d && reach(target, d) && reach(next, d); break;
      // An operation without a case is refused once a path reaches it, so a new opcode needs its
      // stack effect entered here.
      default: ok = false; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Every byte read is charged as it is read (what it makes, a function, a text, a literal, is
// charged where it is taken), so that a budget smaller than a long stream stops its load within a
// part of it.
struct Reader {
  HSQUIRRELVM v;
  SQREADFUNC f;
  SQUserPointer up;
  // Built from v, so v must be declared before it.
  sqwork::Meter meter{v};
  bool Bytes(void *p, SQInteger n) {
    // Nothing to read is a success, and the stream's function is not called for it.
    if (n == 0) return true;
    if (!meter.Made((size_t)n)) return false;
    return f(up, p, n) == n || v->SetError("io error, read function failure, the origin stream could be corrupted/trucated");
  }
  // A list read element by element grows by doubling: the room a doubling makes is charged a
  // part at a time before it is made, as the bytes read are.
  template <class Vec, class T>
  bool Append(Vec &vec, T &&x) {
    // Capacity goes from 0 to 4, then 8, 16 and so on. The charge must succeed before the reserve,
    // and the push below then needs no further room.
    if (vec.size() == vec.capacity()) {
      const size_t cap = vec.capacity() ? 2 * vec.capacity() : 4;
      if (!meter.Finish() || !v->ChargeMadeInParts(cap * sizeof(vec[0]))) return false;
      SQPrepaid prepaid(v->_ss);
      vec.reserve(cap);
    }
    vec.push_back(std::forward<T>(x));
    return true;
  }
  bool U32(uint32_t &x) { return Bytes(&x, 4); }
  bool I64(SQInteger &x) { return Bytes(&x, 8); }
  // Used for list lengths and string lengths alike; negative values and those above 16777216 are
  // refused before anything relies on them.
  bool Count(SQInteger &n) {
    if (!I64(n)) return false;
    if (n < 0 || n > kMaxStreamCount) return v->SetError("invalid count in stream");
    return true;
  }
  bool Object(SQObjectPtr &o) {
    uint32_t t;
    if (!U32(t)) return false;
    switch (t) {
      case SER_NULL: o.Null(); return true;
      case SER_INTEGER: {
        SQInteger i;
        if (!I64(i)) return false;
        o = i;
        return true;
      }
      case SER_FLOAT: {
        SQFloat fl;
        if (!Bytes(&fl, sizeof(fl))) return false;
        o = fl;
        return true;
      }
      case SER_BOOL: {
        SQInteger b;
        if (!I64(b)) return false;
        // Any nonzero number becomes true, stored as 1. Kept as read, a 2 would not equal true,
        // because SQRawEqual compares the raw value.
        o = SQObjectPtr(b != 0);
        return true;
      }
      case SER_STRING: {
        SQInteger len;
        if (!Count(len)) return false;
        std::string s;
        char buf[256];
        // A text of 600 bytes is read as 256, 256 and 88. A false length therefore fails when the
        // data ends, before room for the whole text is taken.
        for (SQInteger done = 0; done < len;) {
          SQInteger chunk = len - done < 256 ? len - done : 256;
          if (!Bytes(buf, chunk)) return false;
          s.append(buf, (size_t)chunk);
          done += chunk;
        }
        o = MakeString(v, s.data(), len);
        return true;
      }
      default: return v->SetError("invalid object in stream");
    }
  }
  // Lists are read element by element, so a damaged count fails at the end of the data
  // instead of reserving memory for it.
  bool Proto(SQObjectPtr &out, SQInteger depth) {
    if (depth > kMaxNesting) return v->SetError("functions nested too deeply in stream");
    SQFunctionProto *p = new SQFunctionProto(v->_ss);
    // The handle owns the function from here on, so each early return below releases it with
    // whatever has been read.
    out = SQObjectPtr(p);
    p->Count(v->_ss);
    SQInteger n;
    if (!Object(p->_sourcename) || !Object(p->_name) || !Count(n)) return false;
    for (SQInteger i = 0; i < n; i++) {
      SQInstr in;
      if (!Bytes(&in, sizeof(in))) return false;
      if (!Append(p->_instructions, in)) return false;
    }
    if (!Count(n)) return false;
    for (SQInteger i = 0; i < n; i++) {
      SQObjectPtr l;
      if (!Object(l)) return false;
      if (!Append(p->_literals, std::move(l))) return false;
    }
    if (!Count(n)) return false;
    for (SQInteger i = 0; i < n; i++) {
      SQObjectPtr f2;
      // The nested function comes back already validated, and this function's Validate can rely on
      // its header when it checks OP_PUSHFUNC.
      if (!Proto(f2, depth + 1)) return false;
      if (!Append(p->_functions, std::move(f2))) return false;
    }
    if (!Count(n)) return false;
    for (SQInteger i = 0; i < n; i++) {
      SQOuterVarInfo o;
      uint32_t src;
      if (!Object(o.name) || !U32(src) || !I64(o.index)) return false;
      // Checked as a plain number before the cast, so that no unknown source enters the enum.
      if (src > OUTER_FROM_OUTER) return v->SetError("invalid free variable in stream");
      o.source = (SQOuterSource)src;
      if (!Append(p->_outervalues, std::move(o))) return false;
    }
    if (!Count(n)) return false;
    for (SQInteger i = 0; i < n; i++) {
      SQObjectPtr pn;
      if (!Object(pn)) return false;
      if (!Append(p->_parameters, std::move(pn))) return false;
    }
    if (!Count(n)) return false;
    for (SQInteger i = 0; i < n; i++) {
      SQLocalVarInfo lv;
      if (!Object(lv.name) || !I64(lv.startop) || !I64(lv.endop) || !I64(lv.pos)) return false;
      if (!Append(p->_localvarinfos, std::move(lv))) return false;
    }
    if (!Count(n)) return false;
    for (SQInteger i = 0; i < n; i++) {
      SQLineInfo li;
      if (!I64(li.line) || !I64(li.op)) return false;
      if (!Append(p->_lineinfos, li)) return false;
    }
    uint32_t varparams, gen;
    if (!I64(p->_ndefaultparams) || !I64(p->_stacksize) || !I64(p->_nparams) || !U32(varparams) || !U32(gen) ||
        !I64(p->_firstline))
      return false;
    p->_varparams = varparams != 0;
    p->_bgenerator = gen != 0;
    // The hints are made beside the instructions, charged in parts before they are.
    if (!meter.Finish() || !v->ChargeMadeInParts(p->_instructions.size() * sizeof(SQFunctionProto::MemberCache)))
      return false;
    {
      SQPrepaid prepaid(v->_ss);
      // Needs the complete instruction list, so it follows all the reading.
      p->ResetHints();
    }
    return Validate(p);
  }
  // Every operand that indexes something must stay inside the function.
  bool Validate(SQFunctionProto *p) {
    SQInteger ninstr = (SQInteger)p->_instructions.size();
    SQInteger stack = p->_stacksize;
    if (stack < 0 || stack > kMaxStreamStack || p->_nparams < 1 || p->_nparams > stack ||
        p->_ndefaultparams < 0 || p->_ndefaultparams > p->_nparams || ninstr == 0)
      return v->SetError("invalid function header in stream");
    // Straight execution must not run past the last instruction. This also rules out an empty tail
    // after a conditional jump.
    if (p->_instructions.back().op != OP_RETURN) return v->SetError("function without return in stream");
    for (auto &o : p->_outervalues)
      if (o.index < 0) return v->SetError("invalid free variable in stream");
    for (SQInteger i = 0; i < ninstr; i++) {
      const SQInstr &in = p->_instructions[i];
      SQInteger arg = in.arg;
      bool ok = true;
      switch (in.op) {
        case OP_PUSHLIT:
        case OP_PREPCALLLOCAL:
        case OP_PREPCALLK:
        case OP_GETLOCALK:
        // The slot operand b of the two local forms is left to CheckStackBalance, which knows the
        // depth at that point.
        case OP_GETK: ok = arg >= 0 && arg < (SQInteger)p->_literals.size(); break;
        case OP_SETK: ok = arg >= 0 && arg < (SQInteger)p->_literals.size() && in.b <= 1; break;
        case OP_PUSHFUNC:
          // The default values on the stack must be exactly the ones the nested function declares.
          ok = arg >= 0 && arg < (SQInteger)p->_functions.size() &&
               in.b == _funcproto(p->_functions[arg])->_ndefaultparams;
          break;
        case OP_INCLOCAL: ok = arg >= 0 && arg < stack && in.b <= 2; break;
        case OP_NEWCLASS: ok = in.a <= 3; break;
        case OP_CMP: ok = in.a <= CMP_GE; break;
        case OP_CMPJZ: ok = in.a <= CMP_GE && i + 1 + arg >= 0 && i + 1 + arg < ninstr; break;
        // The jump target is not checked here; the following OP_CMPJZ is checked by its own case
        // when the loop gets to it.
        case OP_CMPKJZ: ok = in.a <= CMP_GE && i + 1 < ninstr && p->_instructions[i + 1].op == OP_CMPJZ; break;
        case OP_SET: ok = in.b <= 1; break;
        case OP_ARITH:
        case OP_ARITHR:
        // strchr also finds the terminating zero of its string, so a zero operator has to be
        // excluded separately.
        case OP_ARITHK: ok = in.a != 0 && strchr("+-*/%&|^<>U", in.a) != nullptr; break;
        case OP_ARITHLOCAL:
          ok = in.a != 0 && strchr("+-*/%&|^<>U", in.a) != nullptr && arg >= 0 && arg < stack && in.b <= 1;
          break;
        case OP_LOADLOCAL:
        case OP_RELOADLOCAL:
        case OP_STORELOCAL:
        // Compared with the declared stack size here; CheckStackBalance later narrows the limit to
        // the depth really reached.
        case OP_CLOSE: ok = arg >= 0 && arg < stack; break;
        case OP_LOADOUTER:
        case OP_STOREOUTER: ok = arg >= 0 && arg < (SQInteger)p->_outervalues.size(); break;
        // An exit equal to ninstr passes this test, but CheckStackBalance refuses it if the loop
        // is reachable.
        case OP_FOREACH: ok = in.b + 3 < stack && i + 1 + arg >= 0 && i + 1 + arg <= ninstr; break;
        case OP_JMP:
        case OP_JZ:
        case OP_JNZ:
        case OP_ANDJ:
        case OP_ORJ:
        case OP_PUSHTRAP: ok = i + 1 + arg >= 0 && i + 1 + arg < ninstr; break;
        case OP_DUP: ok = arg >= 0 && arg < stack; break;
        case OP_POP:
        case OP_POPTRAP:
        case OP_CALL:
        case OP_TAILCALL:
        case OP_RAWCALL:
        case OP_NEWARRAY:
        case OP_NEWTABLE: ok = arg >= 0 && arg <= stack + kMaxStreamCount; break;
        // OP_ARITHR is the last opcode of the enum, so this refuses unknown numbers. An opcode
        // added after it must move this limit.
        default: ok = in.op <= OP_ARITHR; break;
      }
      if (!ok) return v->SetError("invalid instruction in stream");
    }
    if (!CheckStackBalance(p)) return v->SetError("unbalanced stack in stream");
    // Free variables taken from the enclosing function must name its slots or its own free variables.
    for (auto &f2 : p->_functions) {
      for (auto &o : _funcproto(f2)->_outervalues) {
        // Checked from the enclosing function because only it knows both limits. With a stack of
        // 8, a variable taken from a local may have index 0 to 7.
        SQInteger limit = o.source == OUTER_FROM_LOCAL ? stack : (SQInteger)p->_outervalues.size();
        if (o.index >= limit) return v->SetError("invalid free variable in stream");
      }
    }
    return true;
  }
};

}  // namespace

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up) {
  if (sq_gettop(v) < 1) return sq_throwerror(v, "no closure on the stack");
  SQObjectPtr o = v->Top();
  if (sq_type(o) != OT_CLOSURE)
    return v->SetError("wrong argument type, expected 'function' got '%.50s'", GetTypeName(o)), SQ_ERROR;
  // The stream holds only the function prototype, so values bound to free variables would be lost.
  if (!_closure(o)->_outervalues.empty())
    return sq_throwerror(v, "a closure with free variables bound cannot be serialized");
  Writer w{v, writef, up};
  uint16_t tag = SQ_BYTECODE_STREAM_TAG;
  // The tag, magic number and type sizes come first, in the order sq_readclosure compares them,
  // and the tail shows that the function was written to its end.
  bool ok = w.Bytes(&tag, 2) && w.U32(kStreamMagic) && w.U32(sizeof(SQChar)) && w.U32(sizeof(SQInteger)) &&
            w.U32(sizeof(SQFloat)) && w.Proto(_closure(o)->Proto()) && w.U32(kStreamTail);
  if (!ok) {
    // A message set earlier, such as the refusal of a type, is kept.
    if (sq_type(v->_lasterror) == OT_NULL) sq_throwerror(v, "io error");
    return SQ_ERROR;
  }
  return SQ_OK;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up) {
  Reader r{v, readf, up};
  uint16_t tag = 0;
  uint32_t magic = 0, csize = 0, isize = 0, fsize = 0, tail = 0;
  v->_lasterror.Null();
  // The tag is read directly, outside the meter, so these two bytes are not charged.
  if (readf(up, &tag, 2) != 2) return sq_throwerror(v, "io error");
  if (tag != SQ_BYTECODE_STREAM_TAG) return sq_throwerror(v, "invalid stream");
  // The header: the format's mark, then the sizes of characters, integers and floats.
  const uint32_t expected[] = {kStreamMagic, (uint32_t)sizeof(SQChar), (uint32_t)sizeof(SQInteger),
                               (uint32_t)sizeof(SQFloat)};
  uint32_t *fields[] = {&magic, &csize, &isize, &fsize};
  for (int i = 0; i < 4; i++) {
    if (!r.U32(*fields[i])) return SQ_ERROR;
    // Each field is compared as soon as it is read. A stream from a build with other type sizes is
    // therefore refused before any function data is interpreted.
    if (*fields[i] != expected[i]) return sq_throwerror(v, "invalid or corrupted closure stream");
  }
  SQObjectPtr proto;
  if (!r.Proto(proto, 0)) return SQ_ERROR;
  if (!r.U32(tail)) return SQ_ERROR;
  if (tail != kStreamTail) return sq_throwerror(v, "invalid stream tail");
  if (!r.meter.Finish()) return SQ_ERROR;
  // The outermost function has no enclosing function to supply free variables, so it may declare
  // none. Validate cannot see this, as it does not know which function is outermost.
  if (!_funcproto(proto)->_outervalues.empty()) return sq_throwerror(v, "invalid free variable in stream");
  SQClosure *c = SQClosure::Create(v->_ss, _funcproto(proto));
  // The root table is held through a weak reference, so the closure does not keep it alive.
  if (sq_type(v->_roottable) == OT_TABLE) c->_root = SQObjectPtr(_refcounted(v->_roottable)->GetWeakRef(v->_ss, OT_TABLE));
  v->Push(SQObjectPtr(c));
  return SQ_OK;
}
