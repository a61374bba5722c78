// The stream interface shared by blobs and files, and the script class that exposes it.
#ifndef SQSTDSTREAM_H
#define SQSTDSTREAM_H

#include "squirrel.h"

// A readable, writable, seekable byte stream. Blobs and host files implement it; a host
// may implement it over its own file system and hand such streams to scripts.
struct SQStream {
    virtual ~SQStream() = default;
    // Both return the number of bytes moved, 0 at the end or on failure.
    virtual SQInteger Read(void *buffer, SQInteger size) = 0;
    virtual SQInteger Write(const void *buffer, SQInteger size) = 0;
    virtual SQInteger Flush() = 0;  // 0 on success
    virtual SQInteger Tell() = 0;
    virtual SQInteger Len() = 0;    // -1 when the stream has no known length
    virtual SQInteger Seek(SQInteger offset, SQInteger origin) = 0;  // 0 on success
    virtual bool IsValid() = 0;
    virtual bool EOS() = 0;
};

namespace sqstd {

// Type tags: the shared stream base class, and the blob and file classes derived from it.
extern const int kStreamTypeTag;
extern const int kBlobTypeTag;
extern const int kFileTypeTag;

inline SQUserPointer TypeTag(const int &tag) { return const_cast<int *>(&tag); }

// Pushes the registry slot named key and returns true; leaves the stack as it was when absent.
bool PushRegistrySlot(HSQUIRRELVM v, const SQChar *key);

// Creates the class regName (derived from the stream class, tagged typetag, holding the given
// members) once per VM in the registry, then stores it under name in the table on top of the
// stack together with the global functions. Both lists end with a null name.
SQRESULT DeclareStreamClass(HSQUIRRELVM v, const SQChar *name, SQUserPointer typetag, const SQChar *regName,
                            const SQRegFunction *members, const SQRegFunction *globals);

// Adds native functions to the table or class on top of the stack.
void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction *functions);

// The stream of the instance at idx of the given class tag, or a raised script error.
SQRESULT GetStreamSelf(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag, SQStream *&self);

}  // namespace sqstd

#endif
