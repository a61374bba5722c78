// Binds one native class into one VM: the script class, its constructors, methods,
// overload sets and member variables, stored in a table under the class's name.
#pragma once

#include <squirrel.h>

#include <vector>

#include "sqwrap/ClassInfo.h"
#include "sqwrap/FunOverloadPolicy.h"
#include "sqwrap/Invoker.h"
#include "sqwrap/NoCheckPolicy.h"
#include "sqwrap/Object.h"
#include "sqwrap/RefCountPolicy.h"
#include "sqwrap/TInvoker.h"
#include "sqwrap/TypeHead.h"
#include "tesk/core/nstd_string.h"

namespace Sqwrap {

class VM;

using OverloadInvoker = TInvoker<FunOverloadPolicy, NoCheckPolicy, RefCountPolicy>;

class ClassBinder
{
public:
    // Finds the VM wrapper through the table's VM.
    ClassBinder(const Object& table, const char* name);
    const nstd::string& Name() const { return mName; }
    ~ClassBinder();
    ClassBinder(const ClassBinder&) = delete;
    ClassBinder& operator=(const ClassBinder&) = delete;

    // The class info of the type in this VM: the one bound before, or a new class (derived
    // from the base's class when the base type is bound here). Null when the VM is closed.
    // The caller then installs the type adapter and the upcast routine.
    ClassInfo* Begin(TypeHead& head, TypeHead* baseHead, SQFUNCTION constructor);
    // Appends a constructor overload (checked with no closure slot, storage last).
    void AddConstructor(Invoker* invoker);
    void AddMethod(const char* name, Invoker* invoker);
    void AddFunction(const char* name, SQFUNCTION function);
    // Adds an invoker to the named overload set; the set is registered when finished.
    void AddOverload(const char* setName, Invoker* invoker);
    // Registers every open overload set under its name.
    void FinishOverloads();
    // Finishes the overload sets and stores the class under the name (when there is one).
    void Commit();
    void Store();

    ClassInfo* Info() const { return mInfo; }
    VM* Wrapper() const { return mVM; }

private:
    struct OverloadSet
    {
        nstd::string name;
        OverloadInvoker* dispatcher;
    };

    Object mTable;
    nstd::string mName;
    VM* mVM = nullptr;
    ClassInfo* mInfo = nullptr;
    std::vector<OverloadSet> mSets;
};

} // namespace Sqwrap
