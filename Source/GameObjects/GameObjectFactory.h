// GameObjectFactory: the table of game-object types of a level file ("type" of "GameObject"):
// their kind code, the set-up made before the attributes are read, and the class made.
#pragma once

#include "GameObjects/GameObject.h"

#include <functional>

class GameObjectFactory {
public:
    // Makes the object of a kind code; the kinds register theirs (RegisterObjectKinds).
    using Creator = std::function<GameObjectPtr(int32_t kind)>;

    // What the level remembers of an object made by the table.
    enum Role { kPlain, kKey, kApply, kJigsawPiece };

    struct Type {
        const char* type;
        int32_t kind;
        Role role;
        Creator creator;  // empty: a plain GameObject of the kind
    };

    // The one table of the program, filled with the kinds' creators on first use.
    static GameObjectFactory& Instance();

    // Replaces the class made for a type of the table; false for a type not in the table.
    bool SetCreator(const char* type, Creator creator);
    // The type's entry (exact comparison), or null.
    const Type* Find(const nstd::string& type) const;
    // Every entry, for a report of a type that is none of them.
    const tesk::vector<Type>& Types() const { return mTypes; }
    // The object of the entry, with the template flags its type asks for.
    static GameObjectPtr Create(const Type& type);

private:
    GameObjectFactory();
    tesk::vector<Type> mTypes;
};

// Fills the kinds' creators into the table (the object kinds define it).
void RegisterObjectKinds(GameObjectFactory& factory);
