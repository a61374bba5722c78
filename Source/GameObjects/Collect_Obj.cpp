// Collectable objects: done when every listed item has been applied to them.
#include "GameObjects/Collect_Obj.h"

#include <algorithm>

Collect_Obj::Collect_Obj(int32_t kind) : GameObject(kind)
{
    mHighlight = Ovek::Color(kCollectHighlight);
}

void Collect_Obj::Update(float dt)
{
    GameObjectPtr keep(this);
    GameObject::Update(dt);
    const tesk::vector<ObjectRef>& items = mSettings.appliedObjects;
    if (mFinished || items.empty())
        return;
    if (std::all_of(items.begin(), items.end(), [](const ObjectRef& ref) { return ref.runtime; }))
        Finish();
}
