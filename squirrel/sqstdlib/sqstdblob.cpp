// The blob library: the blob class over SQBlob, and byte-order and bit-cast helpers.
#include "sqstdblob.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "sqstdblobimpl.h"
#include "sqstdio.h"
#include "sqworkmeter.h"

using sqstd::kBlobTypeTag;
using sqstd::TypeTag;

namespace {

const SQChar *const kBlobClassKey = _SC("std_blob");

}  // namespace

SQInteger SQBlob::Read(void *buffer, SQInteger size) {
    SQInteger n = std::min(size, Len() - pos_);
    if (n <= 0) return 0;
    std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

SQInteger SQBlob::Write(void *buffer, SQInteger size) {
    if (size <= 0 || size > kMaxSize - pos_) return 0;
    // A blob written into itself: its bytes are copied out before growing moves them.
    std::vector<unsigned char> own;
    const unsigned char *from = static_cast<const unsigned char *>(buffer);
    if (!data_.empty() && from >= data_.data() && from < data_.data() + data_.size()) {
        own.assign(from, from + size);
        from = own.data();
    }
    if (pos_ + size > Len()) data_.resize(static_cast<size_t>(pos_ + size));
    std::memcpy(data_.data() + pos_, from, static_cast<size_t>(size));
    pos_ += size;
    return size;
}

SQInteger SQBlob::Seek(SQInteger offset, SQInteger origin) {
    SQInteger base;
    switch (origin) {
    case SQ_SEEK_SET: base = 0; break;
    case SQ_SEEK_CUR: base = pos_; break;
    case SQ_SEEK_END: base = Len(); break;
    default: return -1;
    }
    if (offset < -base || offset > Len() - base) return -1;
    pos_ = base + offset;
    return 0;
}

void SQBlob::Resize(SQInteger size) {
    data_.resize(static_cast<size_t>(size));
    pos_ = std::min(pos_, size);
}

namespace {

SQRESULT getBlob(HSQUIRRELVM v, SQBlob *&self) {
    SQStream *stream = nullptr;
    if (SQ_FAILED(sqstd::GetStreamSelf(v, 1, TypeTag(kBlobTypeTag), stream))) return SQ_ERROR;
    self = static_cast<SQBlob *>(stream);
    return SQ_OK;
}

SQInteger blob_release(SQUserPointer p, SQInteger) {
    delete static_cast<SQStream *>(p);
    return 1;
}

SQRESULT attachBlob(HSQUIRRELVM v, SQInteger size) {
    if (size > SQBlob::kMaxSize) return sq_throwerror(v, _SC("blob too large"));
    SQBlob *blob = new (std::nothrow) SQBlob(0, sq_getmemoryaccount(v));
    if (!blob) return sq_throwerror(v, _SC("not enough memory"));
    try {
        blob->Resize(size);
    } catch (const std::bad_alloc &) {
        delete blob;
        return sq_throwerror(v, _SC("not enough memory"));
    }
    if (SQ_FAILED(sq_setinstanceup(v, 1, static_cast<SQStream *>(blob)))) {
        delete blob;
        return sq_throwerror(v, _SC("cannot create blob"));
    }
    sq_setreleasehook(v, 1, blob_release);
    return SQ_OK;
}

SQInteger blob_constructor(HSQUIRRELVM v) {
    SQInteger size = 0;
    if (sq_gettop(v) > 1) sq_getinteger(v, 2, &size);
    if (size < 0) return sq_throwerror(v, _SC("cannot create blob with negative size"));
    // Running the constructor again on a live blob gives it a new buffer of the size asked.
    SQUserPointer old = nullptr;
    sq_getinstanceup(v, 1, &old, nullptr, SQTrue);
    if (!old) return SQ_SUCCEEDED(attachBlob(v, size)) ? 0 : SQ_ERROR;
    SQUserPointer mine = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &mine, TypeTag(kBlobTypeTag), SQTrue)) || mine != old)
        return sq_throwerror(v, _SC("invalid type tag"));
    if (size > SQBlob::kMaxSize) return sq_throwerror(v, _SC("blob too large"));
    try {
        static_cast<SQBlob *>(static_cast<SQStream *>(old))->Renew(size);
    } catch (const std::bad_alloc &) {
        return sq_throwerror(v, _SC("not enough memory"));
    }
    return 0;
}

SQInteger blob_resize(HSQUIRRELVM v) {
    SQBlob *self = nullptr;
    if (SQ_FAILED(getBlob(v, self))) return SQ_ERROR;
    SQInteger size;
    sq_getinteger(v, 2, &size);
    if (size < 0) return sq_throwerror(v, _SC("negative size"));
    if (size > SQBlob::kMaxSize) return sq_throwerror(v, _SC("blob too large"));
    // resize only ever shortens the data; a larger size leaves the length as it is (writes
    // past the end still grow it).
    if (size < self->Len()) self->Resize(size);
    return 0;
}

// Reverses the byte order of each whole unit of the given width; a partial tail stays as it is.
// The bytes are charged a part at a time as they are swapped (false: the call must stop, the
// units before swapped).
bool swapUnits(HSQUIRRELVM v, SQBlob *self, SQInteger width) {
    unsigned char *p = self->Data();
    const size_t units = static_cast<size_t>(self->Len() / width);
    return sqwork::InParts(v, units, SQ_WORK_BYTES_PER_TICK / width, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) std::reverse(p + i * width, p + (i + 1) * width);
        return true;
    });
}

SQInteger blob_swap2(HSQUIRRELVM v) {
    SQBlob *self = nullptr;
    if (SQ_FAILED(getBlob(v, self))) return SQ_ERROR;
    return swapUnits(v, self, 2) ? 0 : SQ_ERROR;
}

SQInteger blob_swap4(HSQUIRRELVM v) {
    SQBlob *self = nullptr;
    if (SQ_FAILED(getBlob(v, self))) return SQ_ERROR;
    return swapUnits(v, self, 4) ? 0 : SQ_ERROR;
}

SQRESULT getIndex(HSQUIRRELVM v, SQBlob *self, SQInteger &index) {
    sq_getinteger(v, 2, &index);
    if (index < 0 || index >= self->Len()) return sq_throwerror(v, _SC("index out of range"));
    return SQ_OK;
}

SQInteger blob__set(HSQUIRRELVM v) {
    SQBlob *self = nullptr;
    SQInteger index, value;
    if (SQ_FAILED(getBlob(v, self)) || SQ_FAILED(getIndex(v, self, index))) return SQ_ERROR;
    sq_getinteger(v, 3, &value);
    self->Data()[index] = static_cast<unsigned char>(value);
    sq_push(v, 3);
    return 1;
}

SQInteger blob__get(HSQUIRRELVM v) {
    SQBlob *self = nullptr;
    SQInteger index;
    if (SQ_FAILED(getBlob(v, self))) return SQ_ERROR;
    // A key that is not a number is no byte: throwing null lets the lookup go on to the
    // built-in methods and then fail as a missing index.
    if ((sq_gettype(v, 2) & SQOBJECT_NUMERIC) == 0) {
        sq_pushnull(v);
        return sq_throwobject(v);
    }
    if (SQ_FAILED(getIndex(v, self, index))) return SQ_ERROR;
    sq_pushinteger(v, self->Data()[index]);
    return 1;
}

SQInteger blob__nexti(HSQUIRRELVM v) {
    SQBlob *self = nullptr;
    if (SQ_FAILED(getBlob(v, self))) return SQ_ERROR;
    // Iteration starts at 0 whatever the length: an empty blob fails when its first byte is read.
    if (sq_gettype(v, 2) == OT_NULL) {
        sq_pushinteger(v, 0);
        return 1;
    }
    SQInteger next = 0;
    if (SQ_FAILED(sq_getinteger(v, 2, &next))) return sq_throwerror(v, _SC("internal error (_nexti) wrong argument type"));
    ++next;
    if (next < self->Len()) sq_pushinteger(v, next);
    else sq_pushnull(v);
    return 1;
}

SQInteger blob__typeof(HSQUIRRELVM v) {
    sq_pushstring(v, _SC("blob"), -1);
    return 1;
}

// Called on a fresh instance made by clone(): it gets a copy of the original's bytes.
SQInteger blob__cloned(HSQUIRRELVM v) {
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 2, &up, TypeTag(kBlobTypeTag), SQTrue)) || !up)
        return sq_throwerror(v, _SC("invalid type tag"));
    SQBlob *original = static_cast<SQBlob *>(static_cast<SQStream *>(up));
    if (SQ_FAILED(attachBlob(v, original->Len()))) return SQ_ERROR;
    SQBlob *copy = nullptr;
    if (SQ_FAILED(getBlob(v, copy))) return SQ_ERROR;
    if (original->Len() > 0) std::memcpy(copy->Data(), original->Data(), static_cast<size_t>(original->Len()));
    return 0;
}

const SQRegFunction kBlobMembers[] = {
    {_SC("constructor"), blob_constructor, -1, _SC("xn")},
    {_SC("resize"), blob_resize, 2, _SC("xn")},
    {_SC("swap2"), blob_swap2, 1, _SC("x")},
    {_SC("swap4"), blob_swap4, 1, _SC("x")},
    {_SC("_set"), blob__set, 3, _SC("xnn")},
    {_SC("_get"), blob__get, 2, _SC("x.")},
    {_SC("_typeof"), blob__typeof, 1, _SC("x")},
    {_SC("_nexti"), blob__nexti, 2, _SC("x")},
    {_SC("_cloned"), blob__cloned, 2, _SC("xx")},
    {nullptr, nullptr, 0, nullptr},
};

SQInteger bloblib_castf2i(HSQUIRRELVM v) {
    SQFloat f;
    sq_getfloat(v, 2, &f);
    float single = static_cast<float>(f);
    int32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    sq_pushinteger(v, bits);
    return 1;
}

SQInteger bloblib_casti2f(HSQUIRRELVM v) {
    SQInteger i;
    sq_getinteger(v, 2, &i);
    int32_t bits = static_cast<int32_t>(i);
    float single;
    std::memcpy(&single, &bits, sizeof single);
    sq_pushfloat(v, single);
    return 1;
}

// The swapped values are unsigned: swap2(0x80) is 32768.
SQInteger bloblib_swap2(HSQUIRRELVM v) {
    SQInteger i;
    sq_getinteger(v, 2, &i);
    uint16_t u = static_cast<uint16_t>(i);
    u = static_cast<uint16_t>((u >> 8) | (u << 8));
    sq_pushinteger(v, u);
    return 1;
}

uint32_t byteSwap32(uint32_t u) {
    return (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
}

SQInteger bloblib_swap4(HSQUIRRELVM v) {
    SQInteger i;
    sq_getinteger(v, 2, &i);
    sq_pushinteger(v, byteSwap32(static_cast<uint32_t>(i)));
    return 1;
}

SQInteger bloblib_swapfloat(HSQUIRRELVM v) {
    SQFloat f;
    sq_getfloat(v, 2, &f);
    float single = static_cast<float>(f);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    bits = byteSwap32(bits);
    std::memcpy(&single, &bits, sizeof single);
    sq_pushfloat(v, single);
    return 1;
}

const SQRegFunction kBlobGlobals[] = {
    {_SC("casti2f"), bloblib_casti2f, 2, _SC(".n")},
    {_SC("castf2i"), bloblib_castf2i, 2, _SC(".n")},
    {_SC("swap2"), bloblib_swap2, 2, _SC(".n")},
    {_SC("swap4"), bloblib_swap4, 2, _SC(".n")},
    {_SC("swapfloat"), bloblib_swapfloat, 2, _SC(".n")},
    {nullptr, nullptr, 0, nullptr},
};

SQRESULT declareBlob(HSQUIRRELVM v, const SQRegFunction *globals) {
    return sqstd::DeclareStreamClass(v, _SC("blob"), TypeTag(kBlobTypeTag), kBlobClassKey, kBlobMembers, globals);
}

// The blob class of this VM, declared on first use so that other libraries need not
// depend on the order of registration.
void pushBlobClass(HSQUIRRELVM v) {
    if (sqstd::PushRegistrySlot(v, kBlobClassKey)) return;
    const SQRegFunction none[] = {{nullptr, nullptr, 0, nullptr}};
    sq_newtable(v);
    declareBlob(v, none);
    sq_pop(v, 1);
    sqstd::PushRegistrySlot(v, kBlobClassKey);
}

}  // namespace

extern "C" {

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer *ptr) {
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &up, TypeTag(kBlobTypeTag), SQTrue)) || !up) return SQ_ERROR;
    *ptr = static_cast<SQBlob *>(static_cast<SQStream *>(up))->Data();
    return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx) {
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, &up, TypeTag(kBlobTypeTag), SQTrue)) || !up) return -1;
    return static_cast<SQStream *>(up)->Len();
}

SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size) {
    SQInteger top = sq_gettop(v);
    pushBlobClass(v);
    sq_pushroottable(v);
    sq_pushinteger(v, size);
    SQUserPointer data = nullptr;
    if (SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQFalse))) {
        sq_remove(v, -2);  // the class
        if (SQ_SUCCEEDED(sqstd_getblob(v, -1, &data))) return data;
    }
    sq_settop(v, top);
    return nullptr;
}

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v) { return declareBlob(v, kBlobGlobals); }

}  // extern "C"
