// "ScriptObj": the game object's own look and state operations, on the object itself.
#include "Script/ScriptObj.h"

#include "GameObjects/GameObject.h"
#include "Script/ScriptBinding.h"
#include "sqwrap/ClassDef.h"
#include "sqwrap/NativeHandles.h"

namespace {

// Binds GameObject's member functions to a script class. Objects go out to scripts as native
// handles tagged with GameObject's type head, and the class definition is given the resolver that
// turns a handle back into its object. Registration also installs the matching push function, so
// both directions are set up together.
void* ResolveGameObject(void* handle) { return Sqwrap::ResolveNativeHandle(handle); }

} // namespace

bool PushScriptObj(HSQUIRRELVM vm, GameObject* object)
{
    return Sqwrap::PushNativeHandle(vm, object, Sqwrap::TypeHeadOf<GameObject>());
}

void RegisterScriptObj(const Sqwrap::Object& table)
{
    Sqwrap::ClassDef<GameObject> object(table, "ScriptObj", Sqwrap::HandleObject{&ResolveGameObject});
    // A static of the type adapter: it holds for GameObject throughout the program, not just for
    // this table.
    Sqwrap::TypeAdapter<GameObject>::push = &PushScriptObj;
    object.Raw("constructor", &scriptapi::RefuseConstruction)
        .Method("setPos", &GameObject::SetPos)
        .Method("getPos", &GameObject::GetPos)
        .Method("getStateName", &GameObject::GetStateName)
        .Method("getStateNum", &GameObject::StateIndex)
        .Method("setAngle", &GameObject::setAngle)
        .Method("getAngle", &GameObject::getAngle)
        .Method("setScale", &GameObject::setScale)
        .Method("getScale", &GameObject::getScale)
        .Method("setColor", &GameObject::setColor)
        .Method("getColor", &GameObject::getColor)
        .Method("setAlpha", &GameObject::setAlpha)
        .Method("getAlpha", &GameObject::getAlpha)
        .Method("getFrame", &GameObject::getFrame)
        .Method("setFrame", &GameObject::setFrame)
        .Method("IsMouseOver", &GameObject::IsMouseOver)
        // By index, or by name (which must be a script string).
        .Overload("setState", Sqwrap::NewReceiverFunInvoker(
                                  +[](GameObject* self, int index) { self->SetStateNum(index); }))
        .Overload("setState", Sqwrap::NewReceiverFunInvoker(+[](GameObject* self, const char* name) {
            // Its outcome is not used here: once it returns, SetStateName runs with whatever name
            // the script gave.
            scriptapi::TellMissingState(*self, name);
            self->SetStateName(nstd::string(name));
        }));
    // Comes last, once both setState overloads and the other members are in the definition.
    object.Commit();
}
