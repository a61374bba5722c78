// Class infos: type tags, the constructor and weak-reference closures, member variables
// through "_get" and "_set", and the walk up the base chain.
#include "sqwrap/ClassInfo.h"

#include <cstring>
#include <utility>
#include <vector>

#include "sqwrap/MemFunPolicy.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/VM.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/core/Debug.h"

namespace Sqwrap {

namespace {

// The userdata stored per member variable; the descriptor bytes follow it.
struct MemberRecord
{
    MemberGetter getter;
    MemberSetter setter;
    SQInteger reserved;
};

constexpr const char* kMemberNotFound = "Member Variable not found";
constexpr const char* kMemberReadonly = "Member Variable is readonly";

// Looks the key at index 2 up in the member table at index tableIndex and pushes what it finds.
bool FindMember(HSQUIRRELVM vm, SQInteger tableIndex)
{
    // The key is copied to the top because sq_rawget takes its key from there. Index 2 keeps the
    // original, and tableIndex must be absolute since this push moves relative ones.
    sq_push(vm, 2);
    if (SQ_SUCCEEDED(sq_rawget(vm, tableIndex)))
        return true;
    // A failed lookup leaves its own error in the machine; clearing it lets the caller raise
    // kMemberNotFound instead.
    sq_reseterror(vm);
    return false;
}

MemberRecord* TopRecord(HSQUIRRELVM vm)
{
    // The result points into the userdata itself, so it is valid only while that value lives. Both
    // callers leave it on the stack while the accessor runs.
    SQUserPointer data = nullptr;
    if (sq_gettype(vm, -1) != OT_USERDATA || SQ_FAILED(sq_getuserdata(vm, -1, &data, nullptr)))
        return nullptr;
    return static_cast<MemberRecord*>(data);
}

void* NativeObject(HSQUIRRELVM vm)
{
    SQUserPointer object = nullptr;
    if (SQ_FAILED(sq_getinstanceup(vm, 1, &object, nullptr, SQTrue)))
        return nullptr;
    return object;
}

// (receiver, key; member table as free value)
SQInteger MemberGet(HSQUIRRELVM vm)
{
    // A bound member's read or write is a bound native's call.
    if (SQ_FAILED(sq_chargework(vm, kBoundCallTicks)))
        return -1;
    // The free value follows the arguments: receiver 1, key 2, table 3. In MemberSet the assigned
    // value takes 3, so the table is at 4.
    if (!FindMember(vm, 3))
        return sq_throwerror(vm, kMemberNotFound);
    MemberRecord* record = TopRecord(vm);
    // An entry that is not a member record is itself the result; it already lies on top.
    if (record == nullptr)
        return 1;
    void* object = NativeObject(vm);
    if (object == nullptr)
        return sq_throwerror(vm, kNoNativeObject);
    // record + 1 is the first byte behind the header, where AddMemberVariable put the descriptor.
    return record->getter(vm, object, record + 1);
}

// (receiver, key, value; member table as free value)
SQInteger MemberSet(HSQUIRRELVM vm)
{
    // A bound member's read or write is a bound native's call.
    if (SQ_FAILED(sq_chargework(vm, kBoundCallTicks)))
        return -1;
    if (!FindMember(vm, 4))
        return sq_throwerror(vm, kMemberNotFound);
    MemberRecord* record = TopRecord(vm);
    // Entries that are not member records count as readonly too, so assigning to them never
    // replaces them.
    if (record == nullptr || record->setter == nullptr)
        return sq_throwerror(vm, kMemberReadonly);
    void* object = NativeObject(vm);
    if (object == nullptr)
        return sq_throwerror(vm, kNoNativeObject);
    return record->setter(vm, object, record + 1);
}

SQInteger WeakRefOf(HSQUIRRELVM vm)
{
    sq_weakref(vm, 1);
    return 1;
}

} // namespace

ClassInfo::ClassInfo(VM* wrapper, TypeHead* head, ClassInfo* base)
    : mNextSameType(head->first), mHead(head), mBase(base), mVM(wrapper)
{
    head->first = this;
}

ClassInfo::~ClassInfo()
{
    // Walking the links rather than the infos lets the first entry be unlinked like any other. The
    // TypeHead must still exist here.
    for (ClassInfo** link = &mHead->first; *link != nullptr; link = &(*link)->mNextSameType) {
        if (*link == this) {
            *link = mNextSameType;
            break;
        }
    }
    mConstructors.Clear();
    mMembers.Release();
    mClass.Release();
}

void ClassInfo::InitClass(SQFUNCTION constructor)
{
    HSQUIRRELVM vm = mClass.GetVM();
    ScriptLock lock;
    mClass.Push();
    // mClass and mIndex must be set before this call, as the tag comes from the index: index 2
    // gives 0x1236.
    sq_settypetag(vm, -1, TypeTag());
    sq_pushstring(vm, "constructor", -1);
    sq_newclosure(vm, constructor, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_pushstring(vm, "weakref", -1);
    sq_newclosure(vm, WeakRefOf, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
}

void ClassInfo::EnsureMemberTable()
{
    // A class gets its table and both metamethods only with its first member variable; the new
    // table takes nothing over from mBase.
    if (!mMembers.IsNull())
        return;
    HSQUIRRELVM vm = mClass.GetVM();
    ScriptLock lock;
    sq_newtable(vm);
    mMembers.AttachTop(vm);
    mClass.Push();
    const std::pair<const char*, SQFUNCTION> metamethods[] = {{"_get", MemberGet}, {"_set", MemberSet}};
    for (auto [name, function] : metamethods) {
        sq_pushstring(vm, name, -1);
        mMembers.Push();
        // The closure takes the table off the stack as its free value, leaving name and closure
        // for sq_newslot. Both closures share this one table, so members added later are found
        // too.
        sq_newclosure(vm, function, 1);
        sq_newslot(vm, -3, SQFalse);
    }
    sq_poptop(vm);
}

void ClassInfo::AddMemberVariable(const char* name, const void* descriptor, std::size_t descriptorSize,
                                  MemberGetter getter, MemberSetter setter)
{
    EnsureMemberTable();
    HSQUIRRELVM vm = mClass.GetVM();
    ScriptLock lock;
    mMembers.Push();
    sq_pushstring(vm, name, -1);
    // One block holds header and descriptor: with 8-byte pointers and integers, an 8-byte
    // descriptor makes 24 + 8 = 32 bytes. The bytes are copied, so the caller's descriptor need
    // not outlive the call.
    void* data = sq_newuserdata(vm, sizeof(MemberRecord) + descriptorSize);
    MemberRecord record{getter, setter, 0};
    std::memcpy(data, &record, sizeof record);
    std::memcpy(static_cast<char*>(data) + sizeof record, descriptor, descriptorSize);
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
}

ClassInfo* FindClassInfo(VM* wrapper, TypeHead& head)
{
    for (ClassInfo** link = &head.first; *link != nullptr; link = &(*link)->mNextSameType) {
        ClassInfo* info = *link;
        if (info->mVM != wrapper)
            continue;
        *link = info->mNextSameType;
        // The info is unlinked before it is put in front. If it was first already, the two steps
        // restore the same list.
        info->mNextSameType = head.first;
        head.first = info;
        return info;
    }
    return nullptr;
}

bool Upcast(const ClassInfo* derived, const ClassInfo* target, void** object)
{
    // Equal classes take no step and leave the pointer unchanged. When target is not in the chain
    // the result is false, but *object may already have been moved up some bases.
    for (const ClassInfo* current = derived; current != target; current = current->mBase) {
        if (current == nullptr || current->mBase == nullptr)
            return false;
        *object = current->mUpcast(*object);
    }
    return true;
}

void* NoUpcast(void* object)
{
    TESK_RTNEVER("upcast of a class without base");
    return object;
}

} // namespace Sqwrap
