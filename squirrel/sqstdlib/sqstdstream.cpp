// Script methods shared by every stream class (read, write, seek, ...) and class declaration.
#include "sqstdstream.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "sqstdblob.h"
#include "sqstdblobimpl.h"
#include "sqstdio.h"
#include "sqworkmeter.h"

namespace sqstd {

namespace {

const SQChar *const kStreamClassKey = _SC("std_stream");
// readblob on streams of unknown length reads in pieces of this size, so a huge request
// allocates only what the stream really delivers.
constexpr SQInteger kReadChunk = 64 * 1024;

// The number formats of readn and writen, named by a character.
struct NumberFormat {
    SQInteger letter;
    int size;
    enum Kind { Signed, Unsigned, Float, Double } kind;
};

constexpr NumberFormat kNumberFormats[] = {
    {'l', 8, NumberFormat::Signed}, {'i', 4, NumberFormat::Signed},   {'s', 2, NumberFormat::Signed},
    {'w', 2, NumberFormat::Unsigned}, {'c', 1, NumberFormat::Signed}, {'b', 1, NumberFormat::Unsigned},
    {'f', 4, NumberFormat::Float},  {'d', 8, NumberFormat::Double},
};

const NumberFormat *findFormat(SQInteger letter) {
    for (const NumberFormat &f : kNumberFormats)
        if (f.letter == letter) return &f;
    return nullptr;
}

SQRESULT getSelf(HSQUIRRELVM v, SQStream *&self) { return GetStreamSelf(v, 1, TypeTag(kStreamTypeTag), self); }

// Reads up to size bytes, a part at a time, each part's bytes (copied in one block) charged to the meter as read
// (false: the call must stop); a stream of known length is read into room made once.
bool readUpTo(SQStream *self, SQInteger size, std::string &out, sqwork::Meter &meter) {
    const SQInteger part = static_cast<SQInteger>(sqwork::PartOf(SQ_WORK_BULK_BYTES_PER_TICK));
    SQInteger len = self->Len();
    if (len >= 0) {
        SQInteger left = len - self->Tell();
        if (left < size) size = left < 0 ? 0 : left;
        out.resize(static_cast<size_t>(size));
        SQInteger done = 0;
        while (done < size) {
            const SQInteger got = self->Read(out.data() + done, size - done < part ? size - done : part);
            if (got <= 0) break;
            done += got;
            if (!meter.Bulk(static_cast<size_t>(got))) return false;
        }
        out.resize(static_cast<size_t>(done));
        return true;
    }
    std::string chunk(static_cast<size_t>(kReadChunk), '\0');
    while (static_cast<SQInteger>(out.size()) < size) {
        SQInteger want = size - static_cast<SQInteger>(out.size());
        SQInteger got = self->Read(chunk.data(), want < kReadChunk ? want : kReadChunk);
        if (got <= 0) break;
        out.append(chunk.data(), static_cast<size_t>(got));
        if (!meter.Bulk(static_cast<size_t>(got))) return false;
    }
    return true;
}

SQInteger stream_readblob(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    SQInteger size;
    sq_getinteger(v, 2, &size);
    // Reading nothing is an error like reading at the end.
    if (size <= 0) return sq_throwerror(v, _SC("no data left to read"));
    std::string data;
    sqwork::Meter meter(v);
    try {
        if (!readUpTo(self, size, data, meter) || !meter.Finish()) return SQ_ERROR;
    } catch (const std::bad_alloc &) {
        return sq_throwerror(v, _SC("not enough memory"));
    }
    if (data.empty()) return sq_throwerror(v, _SC("no data left to read"));
    SQUserPointer dest = sqstd_createblob(v, static_cast<SQInteger>(data.size()));
    if (!dest) return SQ_ERROR;
    if (!data.empty()) std::memcpy(dest, data.data(), data.size());
    return 1;
}

SQInteger stream_readn(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    SQInteger letter;
    sq_getinteger(v, 2, &letter);
    const NumberFormat *format = findFormat(letter);
    if (!format) return sq_throwerror(v, _SC("invalid format"));
    unsigned char bytes[8];
    if (self->Read(bytes, format->size) != format->size) return sq_throwerror(v, _SC("io error"));
    switch (format->kind) {
    case NumberFormat::Float: {
        float f;
        std::memcpy(&f, bytes, sizeof f);
        sq_pushfloat(v, static_cast<SQFloat>(f));
        return 1;
    }
    case NumberFormat::Double: {
        double d;
        std::memcpy(&d, bytes, sizeof d);
        sq_pushfloat(v, static_cast<SQFloat>(d));
        return 1;
    }
    default: break;
    }
    uint64_t raw = 0;
    std::memcpy(&raw, bytes, static_cast<size_t>(format->size));  // little-endian host
    const int bits = format->size * 8;
    if (bits < 64 && format->kind == NumberFormat::Signed && (raw >> (bits - 1)) & 1) raw |= ~uint64_t{0} << bits;
    sq_pushinteger(v, static_cast<SQInteger>(raw));
    return 1;
}

SQInteger stream_writen(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    SQInteger letter;
    sq_getinteger(v, 3, &letter);
    const NumberFormat *format = findFormat(letter);
    if (!format) return sq_throwerror(v, _SC("invalid format"));
    unsigned char bytes[8];
    if (format->kind == NumberFormat::Float || format->kind == NumberFormat::Double) {
        SQFloat value;
        sq_getfloat(v, 2, &value);
        float f = static_cast<float>(value);
        double d = static_cast<double>(value);
        if (format->kind == NumberFormat::Float) std::memcpy(bytes, &f, sizeof f);
        else std::memcpy(bytes, &d, sizeof d);
    } else {
        SQInteger value;
        sq_getinteger(v, 2, &value);
        uint64_t raw = static_cast<uint64_t>(value);
        std::memcpy(bytes, &raw, static_cast<size_t>(format->size));  // low bytes on a little-endian host
    }
    // A short write (a file opened for reading) is not an error for writen: it writes what it can.
    try {
        self->Write(bytes, format->size);
    } catch (const std::bad_alloc &) {
        return sq_throwerror(v, _SC("not enough memory"));
    }
    return 0;
}

SQInteger stream_writeblob(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    SQUserPointer data;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data))) return sq_throwerror(v, _SC("invalid parameter"));
    SQInteger size = sqstd_getblobsize(v, 2);
    // The bytes are copied a block at a time, each charged as it is written (a blob's storage it
    // grows is charged as made; a file's calls and bytes by the file): a stop leaves the blocks
    // before it written.
    bool failed = false;
    try {
        // A blob written into itself: its bytes are copied out first, as growing moves them.
        std::vector<unsigned char> own;
        if (SQBlob *target = dynamic_cast<SQBlob *>(self)) {
            const unsigned char *from = static_cast<const unsigned char *>(data);
            if (target->Len() > 0 && from >= target->Data() && from < target->Data() + target->Len()) {
                own.assign(from, from + size);
                data = own.data();
            }
        }
        const bool written = sqwork::InParts(v, static_cast<size_t>(size), SQ_WORK_BULK_BYTES_PER_TICK, [&](size_t from, size_t to) {
            const SQInteger n = static_cast<SQInteger>(to - from);
            failed = self->Write(static_cast<unsigned char *>(data) + from, n) != n;
            return !failed;
        });
        if (failed) return sq_throwerror(v, _SC("io error"));
        if (!written) return SQ_ERROR;
    } catch (const std::bad_alloc &) {
        return sq_throwerror(v, _SC("not enough memory"));
    }
    sq_pushinteger(v, size);
    return 1;
}

SQInteger stream_seek(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    SQInteger offset, origin = 'b';
    sq_getinteger(v, 2, &offset);
    if (sq_gettop(v) > 2) sq_getinteger(v, 3, &origin);
    SQInteger whence;
    switch (origin) {
    case 'b': whence = SQ_SEEK_SET; break;
    case 'c': whence = SQ_SEEK_CUR; break;
    case 'e': whence = SQ_SEEK_END; break;
    default: return sq_throwerror(v, _SC("invalid origin"));
    }
    sq_pushinteger(v, self->Seek(offset, whence));
    return 1;
}

SQInteger stream_tell(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    sq_pushinteger(v, self->Tell());
    return 1;
}

SQInteger stream_len(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    sq_pushinteger(v, self->Len());
    return 1;
}

SQInteger stream_flush(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    if (self->Flush() != 0) sq_pushnull(v);
    else sq_pushinteger(v, 1);
    return 1;
}

SQInteger stream_eos(HSQUIRRELVM v) {
    SQStream *self = nullptr;
    if (SQ_FAILED(getSelf(v, self))) return SQ_ERROR;
    if (self->EOS()) sq_pushinteger(v, 1);
    else sq_pushnull(v);
    return 1;
}

// Runs a stream method, then charges the calls on the host's file system that the stream made
// for it (a file's seeks, flushes, switches between reading and writing), whatever its result.
template <SQFUNCTION Method>
SQInteger hostCharged(HSQUIRRELVM v) {
    const SQInteger result = Method(v);
    SQUserPointer up = nullptr;
    if (SQ_SUCCEEDED(sq_getinstanceup(v, 1, &up, TypeTag(kStreamTypeTag), SQFalse)) && up) {
        const SQInteger calls = static_cast<SQStream *>(up)->TakeHostCalls();
        if (calls > 0 && SQ_FAILED(sq_chargework(v, calls * SQ_WORK_TICKS_PER_FILE_CALL))) return SQ_ERROR;
    }
    return result;
}

const SQRegFunction kStreamMethods[] = {
    {_SC("readblob"), hostCharged<stream_readblob>, 2, _SC("xn")},
    {_SC("readn"), hostCharged<stream_readn>, 2, _SC("xn")},
    {_SC("writeblob"), hostCharged<stream_writeblob>, -2, _SC("xx")},
    {_SC("writen"), hostCharged<stream_writen>, 3, _SC("xnn")},
    {_SC("seek"), hostCharged<stream_seek>, -2, _SC("xnn")},
    {_SC("tell"), hostCharged<stream_tell>, 1, _SC("x")},
    {_SC("len"), hostCharged<stream_len>, 1, _SC("x")},
    {_SC("eos"), hostCharged<stream_eos>, 1, _SC("x")},
    {_SC("flush"), hostCharged<stream_flush>, 1, _SC("x")},
    {nullptr, nullptr, 0, nullptr},
};

void pushStreamBaseClass(HSQUIRRELVM v) {
    if (PushRegistrySlot(v, kStreamClassKey)) return;
    sq_pushregistrytable(v);
    sq_pushstring(v, kStreamClassKey, -1);
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, TypeTag(kStreamTypeTag));
    // The shared stream methods go in without names: they report as unnamed natives.
    for (const SQRegFunction *f = kStreamMethods; f->name; ++f) {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        sq_newslot(v, -3, SQFalse);
    }
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    // Scripts see the shared base as the global `stream`.
    sq_pushroottable(v);
    sq_pushstring(v, _SC("stream"), -1);
    PushRegistrySlot(v, kStreamClassKey);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    PushRegistrySlot(v, kStreamClassKey);
}

}  // namespace

bool PushRegistrySlot(HSQUIRRELVM v, const SQChar *key) {
    SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, key, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettop(v) == top + 2) {
        sq_remove(v, -2);
        return true;
    }
    sq_settop(v, top);
    return false;
}

void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction *functions) {
    for (const SQRegFunction *f = functions; f->name; ++f) {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        sq_setnativeclosurename(v, -1, f->name);
        sq_newslot(v, -3, SQFalse);
    }
}

SQRESULT DeclareStreamClass(HSQUIRRELVM v, const SQChar *name, SQUserPointer typetag, const SQChar *regName,
                            const SQRegFunction *members, const SQRegFunction *globals) {
    if (sq_gettype(v, -1) != OT_TABLE) return sq_throwerror(v, _SC("table expected"));
    SQInteger table = sq_gettop(v);
    if (!PushRegistrySlot(v, regName)) {
        sq_pushregistrytable(v);
        sq_pushstring(v, regName, -1);
        pushStreamBaseClass(v);
        sq_newclass(v, SQTrue);
        sq_settypetag(v, -1, typetag);
        RegisterFunctions(v, members);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        PushRegistrySlot(v, regName);
    }
    sq_pushstring(v, name, -1);
    sq_push(v, -2);
    sq_newslot(v, table, SQFalse);
    sq_settop(v, table);
    RegisterFunctions(v, globals);
    return SQ_OK;
}

SQRESULT GetStreamSelf(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag, SQStream *&self) {
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &up, typetag, SQTrue))) return sq_throwerror(v, _SC("invalid type tag"));
    self = static_cast<SQStream *>(up);
    if (!self || !self->IsValid()) return sq_throwerror(v, _SC("the stream is invalid"));
    return SQ_OK;
}

}  // namespace sqstd
