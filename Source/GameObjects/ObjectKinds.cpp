// The classes of the object kinds in the level factory's table.
#include "GAME/GameObjectFactory.h"

void RegisterObjectKinds(GameObjectFactory& factory)
{
    // Each kind sets its class here, e.g.
    // factory.SetCreator("CollectedObj", [](int32_t kind) { return GameObjectPtr(new Collect_Obj(kind)); });
    // Types without a creator make a plain GameObject of their kind code.
    (void)factory;
}
