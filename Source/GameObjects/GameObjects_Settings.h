// GameObjects_Settings: a game object's reaction blocks and attribute records, and the
// readers of the small records that stand in an object's element.
#pragma once

#include "GameObjects/ReactionBlock.h"

// The flags of one state (and of "Done" and "Links").
struct StateFlags {
    enum : int32_t { kEnableToHint = 1, kDontWasteHint = 2 };

    bool incoming = true;
    bool right = false;    // counts as right for linked objects
    bool enable = true;    // the object reacts
    bool visible = true;   // the object is shown
    int32_t hintBits = 0;  // kEnableToHint, kDontWasteHint
};

struct StateInfo : StateFlags {
    nstd::string name;
};

struct LinkedObject {
    nstd::string name;  // qualified
    bool right = false;
};

// The "Links" element: the state taken while waiting, the delay once every link is right.
struct LinkInfo : StateFlags {
    LinkInfo()
    {
        incoming = false;
        enable = false;
    }

    float delay = 0.0f;
    tesk::vector<LinkedObject> objects;
};

// An object or item named inside an object's element.
struct ObjectRef {
    nstd::string name;  // qualified
    nstd::string path;  // the unqualified name when not given
    nstd::string tooltip;
    bool runtime = false;  // the game object's own mark while it plays
    bool alt_img = false;
};

class GameObjects_Settings {
public:
    // Back to the defaults: no blocks, states or objects; the object attributes and the
    // default and done flags as a fresh object has them.
    void Reset();

    // Appends a copy of the block under the name unless a block of that name exists (the
    // first block of a name wins).
    void AddBlock(const nstd::string& name, const ReactionBlock& block);
    // The first block of that name (compared exactly), or null.
    const ReactionBlock* FindBlock(const nstd::string& name) const;

    // What LoadBlockElement made of an element.
    enum class Element {
        kOther,    // not a block element: the game object reads it itself
        kRead,     // read: a block, or the records that stand beside one
        kNoBlock,  // a plain block element whose children hold nothing recognised
    };
    // Reads one child of a game object's element when it is a block element: "State",
    // "Done", "Links", "Objects", "CaptureObjects", "WrongObjects", "MouseUp",
    // "MouseEnter", "Selected", "Deselected", "Decaptured", "MouseLeave" and, for
    // find-list objects, "SpyList". The context's default object name is the object's
    // full name, its prefix the level name, its folder the level folder.
    Element LoadBlockElement(VFS::IOArchive& ar, const ActionContext& context, bool findListObject);

    tesk::vector<ReactionBlock> blocks;
    StateFlags defaultStateFlags;
    tesk::vector<StateInfo> states;
    LinkInfo links;
    tesk::vector<ObjectRef> appliedObjects;
    tesk::vector<ObjectRef> capturedObjects;
    tesk::vector<ObjectRef> wrongObjects;
    tesk::vector<ObjectRef> hoverObjects;
    StateFlags doneFlags = DoneDefaults();
    nstd::string name;
    float glow_period = -1.0f;
    float glow_delay = -1.0f;
    bool goto_the_same_state = true;
    bool global_update = false;
    bool first_state_execute = true;

private:
    static StateFlags DoneDefaults();
    // Reads the element's children as a block and adds it under the name; false when
    // nothing in it was recognised (and nothing is added).
    bool AddBlockFrom(VFS::IOArchive& ar, const ActionContext& context, const nstd::string& blockName);
    // The "Object" children of "Objects", "CaptureObjects" or "WrongObjects" (whose
    // "Default" child is the block for any other item).
    void LoadObjectList(VFS::IOArchive& ar, const ActionContext& context, tesk::vector<ObjectRef>& list,
                        const char* blockPrefix, bool withDefault);
};

// "name" (an empty one answers false and nothing more is read), "path" (the name as
// written when absent or empty), the name qualified with the level, "tooltip", "alt_img".
bool ReadObjectRef(VFS::IOArchive& ar, ObjectRef& ref, const nstd::string& levelPrefix);
// Only the attributes present change a flag; the hint attributes can only set their bit.
void ReadStateFlags(VFS::IOArchive& ar, StateFlags& flags);
// The flags and "delay".
void ReadLinkSettings(VFS::IOArchive& ar, LinkInfo& links);
// "name", then the flags; false without reading the flags when the name is empty.
bool ReadStateElement(VFS::IOArchive& ar, StateInfo& state);
