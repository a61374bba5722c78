// The script class "ScriptObj": a game object as a level script sees it.
#pragma once

#include <squirrel.h>

class GameObject;

namespace Sqwrap {
class Object;
}

// Registers "ScriptObj" into the table (the table "Script").
void RegisterScriptObj(const Sqwrap::Object& table);
// Pushes the object borrowed: once it has ended, a script that kept the instance gets a
// script error from every method. Null pushes null.
bool PushScriptObj(HSQUIRRELVM vm, GameObject* object);
