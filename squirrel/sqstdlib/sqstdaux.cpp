// The auxiliary library: default error handlers that report through the VM's error output.
#include "sqstdaux.h"

#include "sqstdtext.h"

namespace {

// Locals are dumped for this many of the innermost frames; deeper ones rarely help and
// a runaway recursion would otherwise flood the output.
constexpr SQUnsignedInteger kLocalsLevels = 10;

const SQChar *typeLabel(SQObjectType type) {
    switch (type) {
    case OT_USERPOINTER: return _SC("USERPOINTER");
    case OT_TABLE: return _SC("TABLE");
    case OT_ARRAY: return _SC("ARRAY");
    case OT_CLOSURE: return _SC("CLOSURE");
    case OT_NATIVECLOSURE: return _SC("NATIVECLOSURE");
    case OT_GENERATOR: return _SC("GENERATOR");
    case OT_USERDATA: return _SC("USERDATA");
    case OT_THREAD: return _SC("THREAD");
    case OT_CLASS: return _SC("CLASS");
    case OT_INSTANCE: return _SC("INSTANCE");
    case OT_WEAKREF: return _SC("WEAKREF");
    default: return _SC("UNKNOWN");
    }
}

// Prints the value on top of the stack as one "[name] value" line.
void printLocal(HSQUIRRELVM v, SQPRINTFUNCTION pf, const SQChar *name) {
    SQObjectType type = sq_gettype(v, -1);
    switch (type) {
    case OT_NULL: pf(v, _SC("[%s] NULL\n"), name); break;
    case OT_INTEGER: {
        SQInteger i;
        sq_getinteger(v, -1, &i);
        // The report prints an integer as a C int: its low 32 bits, signed.
        pf(v, _SC("[%s] %d\n"), name, static_cast<int>(static_cast<uint32_t>(i)));
        break;
    }
    case OT_FLOAT: {
        SQFloat f;
        sq_getfloat(v, -1, &f);
        pf(v, _SC("[%s] %.14g\n"), name, static_cast<double>(f));
        break;
    }
    case OT_STRING: {
        const SQChar *s;
        sq_getstring(v, -1, &s);
        pf(v, _SC("[%s] \"%s\"\n"), name, s);
        break;
    }
    case OT_BOOL: {
        SQBool b;
        sq_getbool(v, -1, &b);
        pf(v, _SC("[%s] %s\n"), name, b ? _SC("true") : _SC("false"));
        break;
    }
    default: pf(v, _SC("[%s] %s\n"), name, typeLabel(type)); break;
    }
}

SQInteger printRuntimeError(HSQUIRRELVM v) {
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf || sq_gettop(v) < 1) return 0;
    const SQChar *error = nullptr;
    if (SQ_SUCCEEDED(sq_getstring(v, 2, &error))) pf(v, _SC("\nAN ERROR HAS OCCURRED [%s]\n"), error);
    else pf(v, _SC("\nAN ERROR HAS OCCURRED [unknown]\n"));
    sqstd_printcallstack(v);
    return 0;
}

void printCompilerError(HSQUIRRELVM v, const SQChar *error, const SQChar *source, SQInteger line, SQInteger column) {
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (pf) pf(v, _SC("%s line = (%lld) column = (%lld) : error %s\n"), source, line, column, error);
}

}  // namespace

extern "C" {

// Level 0 is the native function asking for the dump (the error handler), so the call
// stack starts at level 1; its locals (none) are harmlessly included.
void sqstd_printcallstack(HSQUIRRELVM v) {
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf) return;
    pf(v, _SC("\nCALLSTACK\n"));
    SQStackInfos si;
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
        pf(v, _SC("*FUNCTION [%s()] %s line [%lld]\n"), si.funcname ? si.funcname : _SC("unknown"),
           si.source ? si.source : _SC("unknown"), si.line);
    }
    pf(v, _SC("\nLOCALS\n"));
    for (SQUnsignedInteger level = 0; level < kLocalsLevels; ++level) {
        const SQChar *name;
        for (SQUnsignedInteger seq = 0; (name = sq_getlocal(v, level, seq)) != nullptr; ++seq) {
            printLocal(v, pf, name);
            sq_pop(v, 1);
        }
    }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v) {
    sq_setcompilererrorhandler(v, printCompilerError);
    sq_newclosure(v, printRuntimeError, 0);
    sq_seterrorhandler(v);
}

}  // extern "C"

SQRESULT sqstd_throwerrorf(HSQUIRRELVM v, const SQChar *fmt, ...) {
    std::string text;
    va_list ap;
    va_start(ap, fmt);
    bool ok = sqstd::FormatText(text, fmt, ap);
    va_end(ap);
    return sq_throwerror(v, ok ? text.c_str() : _SC("invalid format"));
}
