// Class binding: class infos per VM, constructor overloads, methods, overload sets, storing.
#include "sqwrap/ClassBinder.h"

#include "sqwrap/VM.h"

namespace Sqwrap {

// Begin selects the class info that the later calls write to. While it is null, AddConstructor and
// AddMethod delete the invoker they are given, and AddFunction does nothing. Overloads gather in
// mSets by name and reach the class only through FinishOverloads, which Commit runs before storing
// the class in the table.
ClassBinder::ClassBinder(const Object& table, const char* name)
    : mTable(table), mName(name != nullptr ? name : ""), mVM(VM::FromHandle(table.GetVM()))
{
}

ClassBinder::~ClassBinder()
{
    // Sets never finished hold only their members' references.
    for (OverloadSet& set : mSets)
        delete set.dispatcher;
}

ClassInfo* ClassBinder::Begin(TypeHead& head, TypeHead* baseHead, SQFUNCTION constructor)
{
    if (mVM == nullptr)
        return nullptr;
    mInfo = FindClassInfo(mVM, head);
    // A type already bound in this VM keeps its class: baseHead and constructor are ignored, and
    // later additions go to the existing info.
    if (mInfo != nullptr)
        return mInfo;
    ClassInfo* base = baseHead != nullptr ? FindClassInfo(mVM, *baseHead) : nullptr;
    mInfo = mVM->NewClassInfo(head, base);
    if (mInfo != nullptr)
        mInfo->InitClass(constructor);
    return mInfo;
}

void ClassBinder::AddConstructor(Invoker* invoker)
{
    if (mInfo != nullptr)
        mInfo->mConstructors.Add(invoker);
    else
        delete invoker;
}

void ClassBinder::AddMethod(const char* name, Invoker* invoker)
{
    if (mInfo != nullptr)
        mInfo->mClass.RegisterInvoker(name, invoker);
    else
        delete invoker;
}

void ClassBinder::AddFunction(const char* name, SQFUNCTION function)
{
    if (mInfo != nullptr)
        mInfo->mClass.RegisterFunction(name, function);
}

void ClassBinder::AddOverload(const char* setName, Invoker* invoker)
{
    for (OverloadSet& set : mSets) {
        // Names compare by content: adding "a", "b", "a" makes two sets, the first dispatcher
        // receiving two invokers.
        if (set.name == nstd::string(setName)) {
            set.dispatcher->Add(invoker);
            return;
        }
    }
    OverloadInvoker* dispatcher = new OverloadInvoker();
    dispatcher->Add(invoker);
    mSets.push_back({nstd::string(setName), dispatcher});
}

void ClassBinder::FinishOverloads()
{
    for (OverloadSet& set : mSets) {
        if (mInfo != nullptr)
            mInfo->mClass.RegisterInvoker(set.name.c_str(), set.dispatcher);
        else
            delete set.dispatcher;
    }
    // Without this, the destructor would delete dispatchers already handed over or deleted above.
    mSets.clear();
}

void ClassBinder::Commit()
{
    // Runs even for a null table or empty name, so overloads still get registered.
    FinishOverloads();
    if (!mTable.IsNull() && !mName.empty())
        Store();
}

void ClassBinder::Store()
{
    if (mInfo == nullptr)
        return;
    mInfo->mClass.Push();
    mTable.SetSlot(mName.c_str());
}

} // namespace Sqwrap
