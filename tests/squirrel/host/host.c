/* A small interpreter host written in C against the documented API and configuration macros
   only, the way an embedding program is written: it must build without warnings and run a
   script exactly as the interpreter shell does.
   usage: host -v | host <script> [args] */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <sqstdsystem.h>

static void print_func(HSQUIRRELVM SQ_UNUSED_ARG(v), const SQChar *s, ...) {
    va_list vl;
    va_start(vl, s);
    scvprintf(stdout, s, vl);
    va_end(vl);
    fflush(stdout);
}

static void error_func(HSQUIRRELVM SQ_UNUSED_ARG(v), const SQChar *s, ...) {
    va_list vl;
    fflush(stdout);
    va_start(vl, s);
    scvprintf(stderr, s, vl);
    va_end(vl);
    fflush(stderr);
}

/* A native the host adds: host_version() gives what the VM reports about itself. */
static SQInteger host_version(HSQUIRRELVM v) {
    sq_pushinteger(v, sq_getversion());
    return 1;
}

int main(int argc, char *argv[]) {
    HSQUIRRELVM v;
    SQInteger i, result = 0;
    if (argc < 2) return 255;
    if (strcmp(argv[1], "-v") == 0) {
        scprintf(_SC("%s %s (%d bits)\n"), SQUIRREL_VERSION, SQUIRREL_COPYRIGHT, (int)(sizeof(SQInteger) * 8));
        return sq_getversion() == SQUIRREL_VERSION_NUMBER ? 0 : 1;
    }
    v = sq_open(1024);
    sq_setprintfunc(v, print_func, error_func);
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_iolib(v);
    sqstd_register_systemlib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sq_pushstring(v, _SC("host_version"), -1);
    sq_newclosure(v, host_version, 0);
    sq_setparamscheck(v, 1, _SC("."));
    sq_newslot(v, -3, SQFalse);
    sqstd_seterrorhandlers(v);
    if (SQ_SUCCEEDED(sqstd_loadfile(v, argv[1], SQTrue))) {
        sq_pushroottable(v);
        for (i = 2; i < argc; i++) sq_pushstring(v, argv[i], -1);
        if (SQ_SUCCEEDED(sq_call(v, argc - 1, SQTrue, SQTrue)) && sq_gettype(v, -1) == OT_INTEGER)
            sq_getinteger(v, -1, &result);
    } else {
        const SQChar *err;
        sq_getlasterror(v);
        if (SQ_SUCCEEDED(sq_getstring(v, -1, &err))) scfprintf(stderr, _SC("Error [%s]\n"), err);
        result = 254;
    }
    sq_pop(v, 1);
    sq_close(v);
    return (int)result;
}
