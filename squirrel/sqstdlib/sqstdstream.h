// The stream interface shared by blobs and files, and the script class that exposes it.
#ifndef SQSTDSTREAM_H
#define SQSTDSTREAM_H

#include "sqstdio.h"

namespace sqstd {

// Type tags: the shared stream base class, and the file and blob classes derived from it.
constexpr SQUnsignedInteger kStreamTypeTag = SQSTD_STREAM_TYPE_TAG;
constexpr SQUnsignedInteger kFileTypeTag = SQSTD_STREAM_TYPE_TAG | 0x00000001;
constexpr SQUnsignedInteger kBlobTypeTag = SQSTD_STREAM_TYPE_TAG | 0x00000002;

inline SQUserPointer TypeTag(SQUnsignedInteger tag) { return reinterpret_cast<SQUserPointer>(tag); }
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
