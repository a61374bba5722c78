// The io library: the file class, the standard streams, and loading, running and saving scripts.
#include "sqstdio.h"

#include <cstdio>
#include <new>

#include "sqstdfile.h"

using sqstd::kFileTypeTag;
using sqstd::TypeTag;

namespace {

// Registry key under which pushFileClass looks up the file class, so C callers find it whatever
// scripts do with the global name.
const SQChar *const kFileClassKey = _SC("std_file");

// Calls on the host's file system that a native is about to make, charged before it makes them.
SQRESULT chargeFileCalls(HSQUIRRELVM v, SQInteger calls) { return sq_chargework(v, calls * SQ_WORK_TICKS_PER_FILE_CALL); }

// The pointer has to be read back as the SQStream * that file_constructor stored, since a void
// pointer keeps no type; file_close and sqstd_getfile go through the same base before casting down
// to SQFile.
SQInteger file_release(SQUserPointer p, SQInteger) {
    delete static_cast<SQStream *>(p);
    return 1;
}

// file(path, mode) opens a host file like fopen; file(handle, owns) wraps an open handle
// (how the host hands its own streams to scripts).
SQInteger file_constructor(HSQUIRRELVM v) {
    SQUserPointer old = nullptr;
    sq_getinstanceup(v, 1, &old, nullptr, SQTrue);
    // Running the constructor again on a live instance would overwrite its pointer and lose the
    // first file.
    if (old) return sq_throwerror(v, _SC("file already constructed"));
    SQFILE handle = nullptr;
    bool owns = true;
    // Each handle a file owns is one of the state's open files, refused past their bound (a
    // handle passed in stays its caller's then).
    HSQMEMORYACCOUNT account = sq_getmemoryaccount(v);
    if (sq_gettype(v, 2) == OT_STRING) {
        const SQChar *path, *mode;
        sq_getstring(v, 2, &path);
        if (SQ_FAILED(sq_getstring(v, 3, &mode))) return sq_throwerror(v, _SC("wrong parameter"));
        // The slot is taken before the open, so each failure from here until CountIn has to give
        // it back.
        if (!sq_takeopenfile(account)) return sq_throwerror(v, _SC("too many open files"));
        // The open; the close is charged when the script closes the file.
        if (SQ_FAILED(chargeFileCalls(v, 1))) {
            sq_giveopenfile(account);
            return SQ_ERROR;
        }
        handle = sqstd_fopen(path, mode);
        if (!handle) {
            sq_giveopenfile(account);
            return sq_throwerror(v, _SC("cannot open file"));
        }
    } else if (sq_gettype(v, 2) == OT_USERPOINTER) {
        SQBool ownsArg = SQFalse;
        sq_getuserpointer(v, 2, &handle);
        // Without a bool as third argument the handle counts as borrowed: it takes no slot and is
        // not closed on the failure path below.
        if (sq_gettype(v, 3) == OT_BOOL) sq_getbool(v, 3, &ownsArg);
        owns = ownsArg != SQFalse;
        if (!handle) return sq_throwerror(v, _SC("invalid argument"));
        if (owns && !sq_takeopenfile(account)) return sq_throwerror(v, _SC("too many open files"));
    } else {
        return sq_throwerror(v, _SC("wrong parameter"));
    }
    SQFile *file = new (std::nothrow) SQFile(handle, owns);
    if (!file) {
        if (owns) {
            sqstd_fclose(handle);
            sq_giveopenfile(account);
        }
        return sq_throwerror(v, _SC("out of memory"));
    }
    // From here the slot goes with the file, which is why the failure path below deletes the file
    // without calling sq_giveopenfile.
    if (owns) file->CountIn(account);
    if (SQ_FAILED(sq_setinstanceup(v, 1, static_cast<SQStream *>(file)))) {
        delete file;
        return sq_throwerror(v, _SC("cannot create file"));
    }
    sq_setreleasehook(v, 1, file_release);
    return 0;
}

SQInteger file_close(HSQUIRRELVM v) {
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &up, TypeTag(kFileTypeTag), SQTrue))) return sq_throwerror(v, _SC("invalid type tag"));
    // An instance whose constructor stored no file has nothing to close.
    if (!up) return 0;
    SQFile *file = static_cast<SQFile *>(static_cast<SQStream *>(up));
    file->Close();
    // The charge follows the close, so a call stopped here has still closed its file.
    const SQInteger calls = file->TakeHostCalls();
    return calls > 0 && SQ_FAILED(sq_chargework(v, calls * SQ_WORK_TICKS_PER_FILE_CALL)) ? SQ_ERROR : 0;
}

SQInteger file__typeof(HSQUIRRELVM v) {
    sq_pushstring(v, _SC("file"), -1);
    return 1;
}

// Argument counts include "this". The constructor's mask checks only the instance, so
// file_constructor tests the types of its other two arguments itself.
const SQRegFunction kFileMembers[] = {
    {_SC("constructor"), file_constructor, 3, _SC("x")},
    {_SC("close"), file_close, 1, _SC("x")},
    {_SC("_typeof"), file__typeof, 1, _SC("x")},
    {nullptr, nullptr, 0, nullptr},
};

SQInteger io_loadfile(HSQUIRRELVM v) {
    const SQChar *path;
    SQBool printerror = SQFalse;
    sq_getstring(v, 2, &path);
    if (sq_gettop(v) > 2) sq_getbool(v, 3, &printerror);
    // Charging comes first, so a call stopped by its budget returns before any file is opened.
    if (SQ_FAILED(chargeFileCalls(v, 2))) return SQ_ERROR;
    return SQ_SUCCEEDED(sqstd_loadfile(v, path, printerror)) ? 1 : SQ_ERROR;
}

SQInteger io_dofile(HSQUIRRELVM v) {
    const SQChar *path;
    SQBool printerror = SQFalse;
    sq_getstring(v, 2, &path);
    if (sq_gettop(v) > 2) sq_getbool(v, 3, &printerror);
    if (SQ_FAILED(chargeFileCalls(v, 2))) return SQ_ERROR;
    sq_push(v, 1);  // the caller's "this" runs the script
    return SQ_SUCCEEDED(sqstd_dofile(v, path, SQTrue, printerror)) ? 1 : SQ_ERROR;
}

SQInteger io_writeclosuretofile(HSQUIRRELVM v) {
    const SQChar *path;
    sq_getstring(v, 2, &path);
    // sq_writeclosure serializes the closure on top of the stack; the exact count of 3 in
    // kIoGlobals guarantees that this is argument 3.
    if (SQ_FAILED(chargeFileCalls(v, 2)) || SQ_FAILED(sqstd_writeclosuretofile(v, path))) return SQ_ERROR;
    // The closure written comes back.
    sq_push(v, 3);
    return 1;
}

// A negative count is a minimum: -2 means "this" and a path, with the bool optional, hence the
// sq_gettop tests in the functions.
const SQRegFunction kIoGlobals[] = {
    {_SC("dofile"), io_dofile, -2, _SC(".sb")},
    {_SC("loadfile"), io_loadfile, -2, _SC(".sb")},
    {_SC("writeclosuretofile"), io_writeclosuretofile, 3, _SC(".sc")},
    {nullptr, nullptr, 0, nullptr},
};

SQRESULT declareFile(HSQUIRRELVM v, const SQRegFunction *globals) {
    return sqstd::DeclareStreamClass(v, _SC("file"), TypeTag(kFileTypeTag), kFileClassKey, kFileMembers, globals);
}

// Leaves the class on the stack. If it is not registered yet, it is declared into a scratch table
// that is then popped, so no global name appears in the caller's tables.
void pushFileClass(HSQUIRRELVM v) {
    if (sqstd::PushRegistrySlot(v, kFileClassKey)) return;
    const SQRegFunction none[] = {{nullptr, nullptr, 0, nullptr}};
    sq_newtable(v);
    declareFile(v, none);
    sq_pop(v, 1);
    sqstd::PushRegistrySlot(v, kFileClassKey);
}

// Here the pointer is the SQFile * itself, as sqstd_writeclosuretofile passes it, not the SQStream
// * kept in instances.
SQInteger writeToFile(SQUserPointer file, SQUserPointer data, SQInteger size) {
    return static_cast<SQFile *>(file)->Write(data, size);
}

// Expects the target table on top of the stack. When creation fails, sqstd_createfile has restored
// the stack, so only the name is left to pop. The handle is passed as not owned because it belongs
// to the process.
void addStandardStream(HSQUIRRELVM v, const SQChar *name, FILE *handle) {
    sq_pushstring(v, name, -1);
    if (SQ_SUCCEEDED(sqstd_createfile(v, handle, SQFalse))) sq_newslot(v, -3, SQFalse);
    else sq_pop(v, 1);
}

}  // namespace

extern "C" {

SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool owns) {
    SQInteger top = sq_gettop(v);
    pushFileClass(v);
    sq_pushroottable(v);
    sq_pushuserpointer(v, file);
    sq_pushbool(v, owns);
    // Calling the class builds an instance through file_constructor; the 3 arguments are the root
    // table as "this", the handle and the owns flag. The stack then holds class, instance.
    if (SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse))) {
        sq_remove(v, -2);  // the class
        return SQ_OK;
    }
    sq_settop(v, top);
    return SQ_ERROR;
}

// The handle handed out still belongs to the file object and is of use only while that file stays
// open.
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE *file) {
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &up, TypeTag(kFileTypeTag), SQTrue)) || !up)
        return sq_throwerror(v, _SC("not a file"));
    *file = static_cast<SQFile *>(static_cast<SQStream *>(up))->Handle();
    return SQ_OK;
}

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar *filename, SQBool printerror) {
    SQFile file(nullptr, false);
    if (!file.Open(filename, _SC("rb"))) return sq_throwerror(v, _SC("cannot open the file"));
    return sqstd::LoadStream(v, file, filename, printerror);
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar *filename, SQBool retval, SQBool printerror) {
    if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) return SQ_ERROR;
    // The caller's "this" must be on top at entry. Loading puts the closure above it, so -2 copies
    // "this" as the call's one argument.
    sq_push(v, -2);
    if (SQ_SUCCEEDED(sq_call(v, 1, retval, SQTrue))) {
        // With a result the stack is this, closure, result, so the closure sits at -2; without one
        // it is on top, at -1.
        sq_remove(v, retval ? -2 : -1);  // the closure
        return SQ_OK;
    }
    sq_pop(v, 1);  // the closure
    return SQ_ERROR;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar *filename) {
    SQFile file(nullptr, false);
    // Opening with this mode empties an existing file, so a write that fails later does not leave
    // the old contents in place. Binary mode keeps newline bytes in the serialized closure
    // untranslated.
    if (!file.Open(filename, _SC("wb+"))) return sq_throwerror(v, _SC("cannot open the file"));
    return SQ_SUCCEEDED(sq_writeclosure(v, writeToFile, &file)) ? SQ_OK : SQ_ERROR;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v) {
    SQInteger top = sq_gettop(v);
    // The class is declared before the streams because each of them is created as an instance of
    // it.
    if (SQ_FAILED(declareFile(v, kIoGlobals))) return SQ_ERROR;
    addStandardStream(v, _SC("stdout"), stdout);
    addStandardStream(v, _SC("stdin"), stdin);
    addStandardStream(v, _SC("stderr"), stderr);
    sq_settop(v, top);
    return SQ_OK;
}

}  // extern "C"
