// The table of game-object types.
#include "GameObjects/GameObjectFactory.h"

// Holds the fixed list of type names a level may use, lets the object kinds plug in their
// creators, and turns an entry into an object. Instance builds the list and has the creators
// registered on first use; after that a caller looks a name up with Find and passes the entry to
// Create. SetCreator fills only rows already listed here, so a new type needs its row first.
GameObjectFactory::GameObjectFactory()
{
    mTypes = {
        {"ClickObj", kClickObj, kPlain, {}},
        {"AnimaObj", kAnimaObj, kPlain, {}},
        {"FreeObj", kFreeObj, kPlain, {}},
        {"BLOCKER_OBJ", kClickObj, kPlain, {}},
        {"SpyObj", kSpyObj, kPlain, {}},
        {"KeyObj", kKeyObj, kKey, {}},
        {"CollectedObj", kCollectedObj, kPlain, {}},
        {"ApplyObj", kApplyObj, kApply, {}},
        {"CaptureObj", kCaptureObj, kPlain, {}},
        {"DragObj", kDragObj, kPlain, {}},
        {"JigsawPuzzleObj", kJigsawPuzzleObj, kJigsawPiece, {}},
    };
}

GameObjectFactory& GameObjectFactory::Instance()
{
    // Filled once; the table is read from the loading thread afterwards, never changed.
    static GameObjectFactory factory = [] {
        GameObjectFactory made;
        // Registration must go through this argument: calling Instance here would re-enter the
        // static that is still being initialised.
        RegisterObjectKinds(made);
        return made;
    }();
    return factory;
}

bool GameObjectFactory::SetCreator(const char* type, Creator creator)
{
    for (Type& entry : mTypes) {
        // Matched by name, not by kind: ClickObj and BLOCKER_OBJ share kClickObj, yet each needs
        // its own creator set.
        if (nstd::string(entry.type) == type) {
            entry.creator = std::move(creator);
            return true;
        }
    }
    return false;
}

const GameObjectFactory::Type* GameObjectFactory::Find(const nstd::string& type) const
{
    for (const Type& entry : mTypes) {
        if (type == entry.type)
            return &entry;
    }
    return nullptr;
}

GameObjectPtr GameObjectFactory::Create(const Type& type)
{
    GameObjectPtr object = type.creator ? type.creator(type.kind) : GameObjectPtr(new GameObject(type.kind));
    if (!object)
        object = new GameObject(type.kind);
    StateFlags& flags = object->Settings().defaultStateFlags;
    if (type.kind == kAnimaObj)
        flags.enable = false;
    else if (type.kind == kFreeObj || type.kind == kSpyObj)
        flags.hintBits |= StateFlags::kEnableToHint;
    return object;
}
