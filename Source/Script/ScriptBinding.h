// What the level script classes share: the refusal of script construction, and strict
// text arguments for the methods that take a name first.
#pragma once

#include "tesk/core/nstd_string.h"

#include <squirrel.h>

class GameObject;

namespace scriptapi {

// The "constructor" of a class whose instances only native code makes: the call is a
// script error and gives no instance.
SQInteger RefuseConstruction(HSQUIRRELVM vm);

// A state a script names for the object: one the object does not have is told once at the
// script's line (sqwrap/ScriptNames.h), and the object stays as it is.
void TellMissingState(const GameObject& object, const char* state);

// Turns a method R (T::*)(const nstd::string& name, A...) into a function of the receiver
// whose name argument must be a script string.
template <auto Method>
struct ByName;

template <class T, class R, class... A, R (T::*Method)(const nstd::string&, A...)>
struct ByName<Method> {
    static R Call(T* self, const char* name, A... args) { return (self->*Method)(nstd::string(name), args...); }
};

template <class T, class R, class... A, R (T::*Method)(const nstd::string&, A...) const>
struct ByName<Method> {
    static R Call(T* self, const char* name, A... args) { return (self->*Method)(nstd::string(name), args...); }
};

} // namespace scriptapi
