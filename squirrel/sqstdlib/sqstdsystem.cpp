// The system library: environment variables, shell commands, clocks, dates and file renaming.
#include "sqstdsystem.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>


#include "sqstdstream.h"

namespace {

const SQChar *stringArg(HSQUIRRELVM v, SQInteger idx) {
    const SQChar *s = nullptr;
    sq_getstring(v, idx, &s);
    return s;
}

SQInteger system_getenv(HSQUIRRELVM v) {
    // The name is read whole (its length, then compared with each variable's) in one block.
    if (SQ_FAILED(sq_chargework(v, sq_getsize(v, 2) / SQ_WORK_BULK_BYTES_PER_TICK))) return SQ_ERROR;
    const char *value = std::getenv(stringArg(v, 2));
    if (!value) return 0;
    sq_pushstring(v, value, -1);
    return 1;
}

// What the C library's system() returns: the wait status (an exit code of 3 is 768).
SQInteger system_system(HSQUIRRELVM v) {
    sq_pushinteger(v, std::system(stringArg(v, 2)));
    return 1;
}

SQInteger system_clock(HSQUIRRELVM v) {
    // The process's clock is read with a call on the system.
    if (SQ_FAILED(sq_chargework(v, SQ_WORK_TICKS_PER_FILE_CALL))) return SQ_ERROR;
    sq_pushfloat(v, static_cast<SQFloat>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC));
    return 1;
}

SQInteger system_time(HSQUIRRELVM v) {
    sq_pushinteger(v, static_cast<SQInteger>(std::time(nullptr)));
    return 1;
}

SQInteger system_remove(HSQUIRRELVM v) {
    if (std::remove(stringArg(v, 2)) != 0) return sq_throwerror(v, _SC("remove() failed"));
    return 0;
}

SQInteger system_rename(HSQUIRRELVM v) {
    if (std::rename(stringArg(v, 2), stringArg(v, 3)) != 0) return sq_throwerror(v, _SC("rename() failed"));
    return 0;
}

void setIntegerSlot(HSQUIRRELVM v, const SQChar *name, SQInteger value) {
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    sq_newslot(v, -3, SQFalse);
}

// date([time [, format]]): the broken-down time, local ('l') or UTC ('u').
SQInteger system_date(HSQUIRRELVM v) {
    SQInteger top = sq_gettop(v);
    std::time_t t = std::time(nullptr);
    SQInteger format = 'l';
    if (top > 1) {
        SQInteger given;
        sq_getinteger(v, 2, &given);
        t = static_cast<std::time_t>(given);
    }
    if (top > 2) sq_getinteger(v, 3, &format);
    // 'u' asks for UTC; any other letter gives local time.
    std::tm parts;
    bool ok = format == 'u' ? gmtime_r(&t, &parts) != nullptr : localtime_r(&t, &parts) != nullptr;
    if (!ok) return sq_throwerror(v, _SC("crt api failure"));
    sq_newtable(v);
    setIntegerSlot(v, _SC("sec"), parts.tm_sec);
    setIntegerSlot(v, _SC("min"), parts.tm_min);
    setIntegerSlot(v, _SC("hour"), parts.tm_hour);
    setIntegerSlot(v, _SC("day"), parts.tm_mday);
    setIntegerSlot(v, _SC("month"), parts.tm_mon);
    setIntegerSlot(v, _SC("year"), parts.tm_year + 1900);
    setIntegerSlot(v, _SC("wday"), parts.tm_wday);
    setIntegerSlot(v, _SC("yday"), parts.tm_yday);
    return 1;
}

const SQRegFunction kSystemFunctions[] = {
    {_SC("getenv"), system_getenv, 2, _SC(".s")},
    {_SC("system"), system_system, 2, _SC(".s")},
    {_SC("clock"), system_clock, 0, nullptr},
    {_SC("time"), system_time, 1, nullptr},
    {_SC("date"), system_date, -1, _SC(".nn")},
    {_SC("remove"), system_remove, 2, _SC(".s")},
    {_SC("rename"), system_rename, 3, _SC(".ss")},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

extern "C" SQRESULT sqstd_register_systemlib(HSQUIRRELVM v) {
    sqstd::RegisterFunctions(v, kSystemFunctions);
    return SQ_OK;
}
