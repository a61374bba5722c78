// Bytecode: instruction layout and the operation codes of the stack machine.
#pragma once
#include <cstdint>

// One instruction: an operation, a small operand a, and a wide operand arg.
struct SQInstr {
  uint8_t op;
  uint8_t a;
  uint16_t b;
  int32_t arg;
};

enum SQOpcode : uint8_t {
  OP_NOP,
  OP_PUSHNULL,
  OP_PUSHBOOL,      // arg = 0/1
  OP_PUSHINT,       // arg = value
  OP_PUSHLIT,       // arg = literal index
  OP_PUSHFUNC,      // arg = nested function index; b = count of default values on the stack;
                    // a = 1: below them the environment to bind
  OP_LOADLOCAL,     // arg = slot
  OP_STORELOCAL,    // arg = slot; pops the value; a = 1 keeps it on the stack
  OP_LOADOUTER,     // arg = outer index
  OP_STOREOUTER,    // arg = outer index; a = 1 keeps it
  OP_LOADROOT,
  OP_LOADCONSTS,
  OP_POP,           // arg = count
  OP_DUP,           // arg = distance from top (0 = top)
  OP_SWAP,          // swaps the two topmost values
  OP_ROT3,          // a b c -> c a b (moves the top below the next two)
  OP_GET,           // obj key -> val; a = 1: identifier lookup falling back to the root table
  OP_GETK,          // obj -> val with key literal arg; a as OP_GET
  OP_SET,           // obj key val -> val (nothing when b = 1); a as OP_GET
  OP_NEWSLOT,       // obj key val -> (nothing), or val when b = 1; a = 1 static (classes)
  OP_NEWSLOTA,      // obj key val attrs -> ; class member with attributes; a = 1 static
  OP_DELETE,        // obj key -> val
  OP_ARITH,         // a b -> a op b; a = operator character
  OP_NEG,
  OP_NOT,
  OP_BNOT,
  OP_CMP,           // a b -> bool; a = comparison kind
  OP_EQ,
  OP_NE,
  OP_INCLOCAL,      // slot arg += (int8)a; b: 0 no push, 1 push new value, 2 push old value
  OP_INC,           // value -> value + (int8)a
  OP_JMP,           // relative jump by arg
  OP_JZ,            // pops; jumps when false
  OP_JNZ,           // pops; jumps when true
  OP_ANDJ,          // jumps keeping the top when false, else pops it
  OP_ORJ,           // jumps keeping the top when true, else pops it
  OP_CALL,          // arg = argument count including this; callee below this
  OP_TAILCALL,
  OP_RETURN,        // a = 1 returns the top, else null
  OP_NEWTABLE,
  OP_NEWARRAY,      // arg = capacity
  OP_APPEND,        // arr val -> arr
  OP_NEWCLASS,      // a bit0: has base, bit1: has attributes; [base] [attrs] -> class
  OP_CLASSDONE,     // class on top: its members are set (checks that it is a class)
  OP_TYPEOF,
  OP_INSTANCEOF,
  OP_IN,
  OP_CLONE,
  OP_THROW,
  OP_PUSHTRAP,      // arg = relative handler target
  OP_POPTRAP,       // arg = count
  OP_CATCH,         // pushes the caught error at the handler entry
  OP_CLOSE,         // closes outers at or above slot arg
  OP_FOREACH_INIT,  // container at slot arg; prepares iteration state in the next two slots
  OP_FOREACH,       // a: base slot of (container, iter, key, value); arg = relative exit target
  OP_YIELD,         // a = 1 yields the top, else null
  OP_RESUME,
  OP_VARGC,
  OP_VARGV,
  OP_LOADBASE,      // pushes the base class of the running method
  OP_CMP3,
  OP_LINE,
  OP_RAWCALL,       // as OP_CALL, but the callee must be a function (no _call, no class)
  OP_CMPJZ,         // a b -> ; compares (a = comparison kind) and jumps by arg when false
  OP_PREPCALLK,     // obj -> member obj; member named by literal arg, a as OP_GET
  OP_ARITHK,        // a -> a op arg; a = operator character (arg is an integer constant)
  OP_ARITHLOCAL,    // v -> result; local slot arg = local op v, a = operator; b = 1: nothing left
  OP_PREPCALLLOCAL, // -> member obj; as OP_PREPCALLK on the local in slot b
  OP_CMPKJZ,        // a -> ; compares with the integer arg (a = kind) and, when false, jumps as
                    // the OP_CMPJZ that follows it would; that instruction is skipped
  OP_GETLOCALK,     // -> val; member named by literal arg of the local in slot b, a as OP_GET
  OP_SETK,          // obj val -> val (nothing when b = 1); member named by literal arg, a as OP_GET
  OP_RELOADLOCAL,   // the value a places below the top takes the local in slot arg again
  OP_ARITHR,        // a b -> b op a; a = operator character
};

// OP_CMP kinds.
enum { CMP_LT, CMP_LE, CMP_GT, CMP_GE };
