// The object kinds of the level files: each type's class in the factory's table.
#include "GameObjects/GameObjectFactory.h"
#include "GameObjects/Apply_Obj.h"
#include "GameObjects/BLOCKER_OBJ.h"
#include "GameObjects/CISpyObj.h"
#include "GameObjects/Capture_Obj.h"
#include "GameObjects/Collect_Obj.h"
#include "GameObjects/Drag_Obj.h"
#include "GameObjects/JigsawPuzzle_Obj.h"
#include "GameObjects/Key_Obj.h"

namespace {

// Kind is fixed at compile time, while the number arrives with each call and goes unchecked to
// Kind's constructor. The lambda captures nothing, so every call returns a new object already held
// by a GameObjectPtr.
template <class Kind>
GameObjectFactory::Creator Make()
{
    return [](int32_t kind) { return GameObjectPtr(new Kind(kind)); };
}

} // namespace

// The strings are keys apart from the class names: "CollectedObj" creates a Collect_Obj, so
// renaming a class must leave its key alone.
void RegisterObjectKinds(GameObjectFactory& factory)
{
    factory.SetCreator("BLOCKER_OBJ", Make<BLOCKER_OBJ>());
    factory.SetCreator("SpyObj", Make<CISpyObj>());
    factory.SetCreator("KeyObj", Make<Key_Obj>());
    factory.SetCreator("CollectedObj", Make<Collect_Obj>());
    factory.SetCreator("ApplyObj", Make<Apply_Obj>());
    factory.SetCreator("CaptureObj", Make<Capture_Obj>());
    factory.SetCreator("DragObj", Make<Drag_Obj>());
    factory.SetCreator("JigsawPuzzleObj", Make<JigsawPuzzle_Obj>());
}
