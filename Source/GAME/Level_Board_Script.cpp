// The level board's methods for its script: object accessors by local name, the mouse and
// hovered-object queries. The image list is ScriptImageList.
#include "GAME/Level_Board.h"

namespace {

// The z of the mouse position a script reads.
constexpr float kMouseDepth = -100.0f;

} // namespace

// Walks mObjects in order and returns the first match, so of two objects sharing a local name the
// later one is never reached. The result is a borrowed pointer, null when nothing matches. The
// accessors below that take a name all go through here and handle the null themselves: setters do
// nothing, getters return a fixed fallback.
GameObject* Level_Board::FindByLocalName(const nstd::string& name) const
{
    // The local name is the part of the full name after its first dot, looked at in place: a
    // script's lookup copies no object's name.
    for (const GameObjectPtr& object : mObjects) {
        const nstd::string::view_type full = object->GetName().view();
        const size_t dot = full.find('.');
        // Only the first dot splits: "Room.door.left" is found as "door.left", and a name without
        // a dot is compared whole. Asking for "Room.door" does not find the object of that full
        // name, because its local part is "door".
        if ((dot == full.npos ? full : full.substr(dot + 1)) == name.view())
            return object.get();
    }
    return nullptr;
}

void Level_Board::setPos(const nstd::string& name, const Vector3& position)
{
    if (GameObject* object = FindByLocalName(name))
        object->SetPos(position);
}

Vector3 Level_Board::getPos(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    // A script can't tell this fallback from an object that really stands at (-1, -1, -1).
    return object != nullptr ? object->GetPos() : Vector3(-1.0f, -1.0f, -1.0f);
}

nstd::string Level_Board::getStateName(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    return object != nullptr ? object->GetStateName() : nstd::string();
}

int Level_Board::getStateNum(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    // -1 stands for a missing object.
    return object != nullptr ? object->StateIndex() : -1;
}

void Level_Board::SetObjectStateNum(const nstd::string& name, int index)
{
    if (GameObject* object = FindByLocalName(name))
        object->SetStateNum(index);
}

void Level_Board::SetObjectStateName(const nstd::string& name, const nstd::string& state)
{
    if (GameObject* object = FindByLocalName(name))
        object->SetStateName(state);
}

void Level_Board::setAngle(const nstd::string& name, float degrees)
{
    if (GameObject* object = FindByLocalName(name))
        object->setAngle(degrees);
}

float Level_Board::getAngle(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    // Zero is also an ordinary angle, so the result does not show whether the object exists.
    return object != nullptr ? object->getAngle() : 0.0f;
}

Ovek::Color Level_Board::getColor(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    // Opaque white for a missing object, in step with the 255 that getAlpha falls back to.
    return object != nullptr ? object->getColor() : Ovek::Color(255, 255, 255, 255);
}

void Level_Board::setColor(const nstd::string& name, const Ovek::Color& colour)
{
    if (GameObject* object = FindByLocalName(name))
        object->setColor(colour);
}

int Level_Board::getAlpha(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    return object != nullptr ? object->getAlpha() : 255;
}

void Level_Board::setAlpha(const nstd::string& name, int alpha)
{
    if (GameObject* object = FindByLocalName(name))
        object->setAlpha(alpha);
}

int Level_Board::getFrame(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    return object != nullptr ? object->getFrame() : 0;
}

void Level_Board::setFrame(const nstd::string& name, int frame)
{
    if (GameObject* object = FindByLocalName(name))
        object->setFrame(frame);
}

bool Level_Board::IsMouseOver(const nstd::string& name) const
{
    const GameObject* object = FindByLocalName(name);
    return object != nullptr && object->IsMouseOver();
}

// Works from what is under the mouse at the moment of the call; no click is checked or remembered
// here. The level's own hovered object comes before the close-ups, and an empty string means
// nothing was found.
nstd::string Level_Board::getClickedObject() const
{
    if (Selectable* hovered = mSelection->GetHoveredObject()) {
        // A hovered Selectable that is not a GameObject ends the query with an empty name; the
        // close-ups are not asked then.
        const auto* object = dynamic_cast<const GameObject*>(hovered);
        return object != nullptr ? object->GetLocalName() : nstd::string();
    }
    // Nothing hovered in the level: the object under the mouse in one of its close-ups.
    for (const ContainerPtr& container : mContainers) {
        // The first container in list order that gives a non-empty name wins.
        const nstd::string name = container->GetPointedObjectName();
        if (!name.empty())
            return name;
    }
    return nstd::string();
}

// The position comes from the owner's current level, which may be a different board from this one.
// Without an owner or a current level the script gets (0, 0, -100).
Vector3 Level_Board::getMousePos() const
{
    const Level_Board* current = mOwner != nullptr ? mOwner->GetCurrentLevel() : nullptr;
    if (current == nullptr)
        return Vector3(0.0f, 0.0f, kMouseDepth);
    const TVector2<float> mouse = current->GetMousePos();
    // A mouse at (320, 240) is returned as (320, 240, -100).
    return Vector3(mouse.x, mouse.y, kMouseDepth);
}
