// Test doubles for game objects: a level that owns them, a sound set that records, an
// object read from an XML text, and recorders of the events that blocks raise.
#pragma once

#include "Events/ContentError.h"
#include "GameObjects/GameObj_SelectionManager.h"
#include "GameObjects/GameObject.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsLoaderXml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace objtest {

inline std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Collects the content errors reported while it lives.
class ErrorWatch {
public:
    ErrorWatch()
    {
        Errors().clear();
        mPrevious = SetContentErrorListener([](const char* text) { Errors().emplace_back(text); });
    }
    ~ErrorWatch() { SetContentErrorListener(mPrevious); }

private:
    ContentErrorListener mPrevious = nullptr;
};

// A thing carried in the hand, as a belt item is: its name, the picture the hand shows, and
// a lifetime of its own (hold it in an intrusive pointer).
class CarriedItem : public Ovek::GCRefable, public Selectable {
public:
    explicit CarriedItem(const char* name, Ovek::SGxNodePtr picture = Ovek::SGxNodePtr())
        : mName(name), mPicture(std::move(picture))
    {
    }
    const nstd::string& GetName() const override { return mName; }
    bool IsHit(const SelectionState&) const override { return false; }
    float GetDepth() const override { return 0.0f; }
    int32_t GetMouseKind() const override { return kCarried; }
    bool Select() override { return true; }
    Ovek::SGxNodePtr GetHeldVisual() override { return mPicture; }
    Ovek::GCRefable* GetLifetime() override { return this; }

private:
    nstd::string mName;
    Ovek::SGxNodePtr mPicture;
};

struct SoundLog : ObjectSounds {
    explicit SoundLog(std::vector<std::string>& log) : mLog(log) {}
    void Register(const SoundAction& sound) override { mLog.push_back("register " + std::string(sound.mPath.c_str())); }
    void Play(const SoundAction& sound, bool audible) override
    {
        mLog.push_back(std::string(audible ? "play " : "remember ") + sound.mPath.c_str());
    }
    void Update(float) override {}
    void Reset() override {}
    std::vector<std::string>& mLog;
};

class TestLevel : public GameObjectOwner {
public:
    const nstd::string& GetLevelName() const override { return name; }
    const nstd::string& GetLevelFolder() const override { return folder; }
    bool GetDisableApplyBlinking() const override { return disableApplyBlinking; }
    bool HasOpenContainer() const override { return openContainer; }
    bool IsRestoringLocation() const override { return restoring; }
    std::unique_ptr<ObjectSounds> MakeObjectSounds() override { return std::make_unique<SoundLog>(sounds); }
    void OpenDevelopObjectControl(GameObject& object, float x, float y) override
    {
        overlays.push_back(std::string(object.GetName().c_str()) + "@" + std::to_string(int(x)) + "," +
                           std::to_string(int(y)));
    }

    nstd::string name = "hall";
    nstd::string folder = "locations\\bay\\hall\\";
    bool disableApplyBlinking = false;
    bool openContainer = false;
    bool restoring = false;
    std::vector<std::string> sounds;
    std::vector<std::string> overlays;
};

// The object of the root element of the text, read as the level factory reads it: its
// attributes, its full name, its children (one not understood is told and passed), then set up in
// the level and subscribed to the state and done events.
// The same for an object of any kind, made by the caller.
inline GameObjectPtr ReadInto(GameObjectPtr object, const std::string& xml, TestLevel& level,
                              const GameObjectLoadContext* givenContext = nullptr)
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
    EXPECT_FALSE(ar.HasError()) << ar.ErrorText();
    if (!ar.enterNextSection())
        return object;
    ar.TakeSection();
    object->LoadAttributes(ar, nullptr);
    object->SetFullName(level.name + "." + object->GetName());
    GameObjectLoadContext context;
    if (givenContext != nullptr)
        context = *givenContext;
    context.levelPrefix = level.name;
    context.levelFolder = level.folder;
    for (;;) {
        const bool entered = ar.enterNextSection();
        if (entered)
            object->LoadChild(ar, context);
        ar.leaveSection();
        if (!entered)
            break;
    }
    Ovek::Generator<GameEvent_ChangeState>::Instance().Subscribe(object.get(), 0);
    Ovek::Generator<GameEvent_setDone>::Instance().Subscribe(object.get(), 0);
    object->SetupInLevel(&level);
    return object;
}

inline GameObjectPtr ReadObject(const std::string& xml, TestLevel& level, int32_t kind = kClickObj,
                                const GameObjectLoadContext* givenContext = nullptr)
{
    return ReadInto(GameObjectPtr(new GameObject(kind)), xml, level, givenContext);
}

// Records the ids of "TaskList" actions (the tests' marker of a block that ran), and the
// other events the object raises by itself.
class Recorder : public Ovek::Subscriber<GameEvent_TaskList>,
                 public Ovek::Subscriber<GE_DefApplyWrongClick>,
                 public Ovek::Subscriber<GameEvent_stateHaseBeenChanged>,
                 public Ovek::Subscriber<GameEvent_Container> {
public:
    Recorder()
    {
        Ovek::Generator<GameEvent_TaskList>::Instance().Subscribe(this, 0);
        Ovek::Generator<GE_DefApplyWrongClick>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_stateHaseBeenChanged>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_Container>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_TaskList& record) override { log.push_back(record.id.c_str()); }
    void OnEvent(GE_DefApplyWrongClick&) override { log.push_back("default wrong click"); }
    void OnEvent(GameEvent_stateHaseBeenChanged& record) override
    {
        log.push_back(std::string("changed ") + record.obj_name.c_str());
    }
    void OnEvent(GameEvent_Container& record) override { log.push_back(std::string("container ") + record.name.c_str()); }

    // The log so far, emptied.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;
};

} // namespace objtest
