// "Level_Board": the level's script methods, addressed by object name, and the level's
// script object made from its "ScriptObj".
#include "Script/ScriptLevelBoard.h"

#include <cstring>

#include "Events/ContentError.h"
#include "GAME/Level_Board.h"
#include "Script/ScriptBinding.h"
#include "sqwrap/ClassDef.h"
#include "sqwrap/Function.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/ScriptNames.h"
#include "sqwrap/VM.h"
#include "sqwrap/WidgetHandles.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"

#include <sqworkmeter.h>

#include <string>

namespace {

using scriptapi::ByName;

constexpr uint32_t kScriptOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

// Levels are widgets: their script handles are the widget handles, cleared when the
// widget ends.
void* ResolveLevelBoard(void* handle)
{
    return static_cast<Level_Board*>(Sqwrap::ResolveWidgetHandle(handle));
}

// A path the image cache does not hold yet is looked for in the file system (its picture and
// its alpha picture, in the folders and the packages) and, when found, read and decoded.
constexpr uint64_t kImageLookCalls = 4;

// The bytes a picture's load reads and decodes, charged to the running script a part at a
// time as the load reports them, so that the budget, the deadline or a cancel stops a large
// picture part way through its decoding. What is left under a part is charged after the load.
class ScriptLoadMeter final : public Fendle::Image::LoadMeter {
public:
    SQInteger Rest() const { return SQInteger(mPending / SQ_WORK_BYTES_PER_TICK); }

private:
    bool Charge(uint64_t bytes) override
    {
        constexpr uint64_t kPartBytes = uint64_t(sqwork::Meter::kPartTicks) * SQ_WORK_BYTES_PER_TICK;
        mPending += bytes;
        if (mPending < kPartBytes)
            return true;
        const uint64_t ticks = mPending / SQ_WORK_BYTES_PER_TICK;
        mPending -= ticks * SQ_WORK_BYTES_PER_TICK;
        return Sqwrap::ChargeRunningScriptGoesOn(SQInteger(ticks));
    }

    uint64_t mPending = 0;
};

// A script that adds places without clearing them is stopped at the list's bound; the places
// it holds are still drawn. The entries looked through, the look into the file system and the
// picture loaded (read and decoded) are charged to the script as they go.
Sqwrap::ScriptError DrawImage(Level_Board* self, const char* path, Vector3 position)
{
    static_assert(ScriptImageList::kMaxPositions == 1024, "the refusal names the bound");
    ScriptImageList::AddWork work;
    const nstd::string text(path);
    // Charged as the list goes: each entry looked through compares its path, which a script gave
    // too, with this one; each pass over the path (the check that it stays inside the data
    // folders, the cache's look at it) reads it some four times (copies, folds, compares).
    static thread_local SQInteger tPathBytes;
    static thread_local bool tWalkStopped;
    tPathBytes = SQInteger(text.size());
    tWalkStopped = false;
    work.charge = [](uint64_t entries, uint64_t pathBytes) {
        const SQInteger perEntry = SQ_WORK_ELEMENTS_PER_TICK + tPathBytes / SQ_WORK_BYTES_PER_TICK;
        tWalkStopped = !Sqwrap::ChargeRunningScriptGoesOn(SQInteger(entries) * perEntry +
                                                          SQInteger(pathBytes) * 4 / SQ_WORK_BYTES_PER_TICK);
        return !tWalkStopped;
    };
    ScriptLoadMeter meter;
    work.meter = &meter;
    const bool added = self->drawImage(text, position, &work);
    // A charge that stopped the walk or the load: the machine tells the stop as the native returns.
    if (tWalkStopped || meter.Stopped())
        return {};
    if (work.cacheAsked)
        Sqwrap::ChargeRunningScript(Sqwrap::FileWorkTicks(kImageLookCalls) + meter.Rest());
    // The picture's decoded pixels would take the script past its memory bound.
    if (work.overBound)
        return {"not enough memory"};
    if (added)
        return {};
    return {"drawImage: the level draws at most 1024 images at a time; clearImages forgets them"};
}

// A method that finds its object by name walks the level's objects: the walk is charged to the
// script, an object an element (a comparison of names ends within the object's name, which the
// content bounds). The name is joined to the level's for the look here and copied again for the
// method's own look: two blocks of its length, besides the argument's.
template <auto Function>
struct Walking;

template <class R, class... A, R (*Function)(Level_Board*, const char*, A...)>
struct Walking<Function> {
    static R Call(Level_Board* self, const char* name, A... args)
    {
        Sqwrap::ChargeRunningScript(SQInteger(self->Objects().size()) * SQ_WORK_ELEMENTS_PER_TICK +
                                    2 * SQInteger(std::strlen(name)) / SQ_WORK_BULK_BYTES_PER_TICK);
        // A name of no object of the level: told once at the script's line, and the method goes
        // on as it does without the object.
        if (self->FindObject(self->GetLevelName() + "." + name) == nullptr)
            Sqwrap::TellScriptNameNamesNothing(
                "object", name, "among the objects of level " + std::string(self->GetLevelName().c_str()));
        return Function(self, name, args...);
    }
};

void SetStateNum(Level_Board* self, const char* name, int index)
{
    self->SetObjectStateNum(nstd::string(name), index);
}

void SetStateName(Level_Board* self, const char* name, const char* state)
{
    // An object that names nothing was told by the walk.
    if (const GameObject* object = self->FindObject(self->GetLevelName() + "." + name))
        scriptapi::TellMissingState(*object, state);
    self->SetObjectStateName(nstd::string(name), nstd::string(state));
}

} // namespace

bool PushScriptLevelBoard(HSQUIRRELVM vm, Level_Board* level)
{
    return Sqwrap::PushWidgetHandle(vm, static_cast<Fendle::WidgetContainer*>(level),
                                    Sqwrap::TypeHeadOf<Level_Board>());
}

void RegisterScriptLevelBoard(const Sqwrap::Object& table, const char* name)
{
    using Sqwrap::NewReceiverFunInvoker;
    Sqwrap::ClassDef<Level_Board> level(table, name, Sqwrap::HandleObject{&ResolveLevelBoard});
    Sqwrap::TypeAdapter<Level_Board>::push = &PushScriptLevelBoard;
    level.Raw("constructor", &scriptapi::RefuseConstruction)
        .Function("drawImage", &DrawImage)
        .Method("clearImages", &Level_Board::clearImages)
        .Function("getStateName", &Walking<&ByName<&Level_Board::getStateName>::Call>::Call)
        .Function("getStateNum", &Walking<&ByName<&Level_Board::getStateNum>::Call>::Call)
        .Function("getPos", &Walking<&ByName<&Level_Board::getPos>::Call>::Call)
        .Function("setPos", &Walking<&ByName<&Level_Board::setPos>::Call>::Call)
        .Method("getClickedObject", &Level_Board::getClickedObject)
        .Function("getAngle", &Walking<&ByName<&Level_Board::getAngle>::Call>::Call)
        .Function("setAngle", &Walking<&ByName<&Level_Board::setAngle>::Call>::Call)
        .Function("setColor", &Walking<&ByName<&Level_Board::setColor>::Call>::Call)
        .Function("getColor", &Walking<&ByName<&Level_Board::getColor>::Call>::Call)
        .Function("setAlpha", &Walking<&ByName<&Level_Board::setAlpha>::Call>::Call)
        .Function("getAlpha", &Walking<&ByName<&Level_Board::getAlpha>::Call>::Call)
        .Function("setFrame", &Walking<&ByName<&Level_Board::setFrame>::Call>::Call)
        .Function("getFrame", &Walking<&ByName<&Level_Board::getFrame>::Call>::Call)
        .Function("IsMouseOver", &Walking<&ByName<&Level_Board::IsMouseOver>::Call>::Call)
        .Method("getMousePos", &Level_Board::getMousePos)
        .Overload("setState", NewReceiverFunInvoker(&Walking<&SetStateNum>::Call))
        .Overload("setState", NewReceiverFunInvoker(&Walking<&SetStateName>::Call));
    level.Commit();
}

Sqwrap::Object MakeLevelScript(Level_Board& level, const nstd::string& path)
{
    Sqwrap::VM* vm = Sqwrap::GetScriptVM();
    if (vm == nullptr || !vm->IsOpen())
        return Sqwrap::Object();
    const nstd::string file = path + ".nut";
    // The path comes from content: it must name a file inside the data folders.
    tesk::vfs::Path contained;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path("data"), file, contained)) {
        ReportContentErrorIn(level.GetLevelFolder() + Level_Board::kContentFile,
                             "ScriptObj path '" + WrittenPath(path) + "' refused");
        return Sqwrap::Object();
    }
    Sqwrap::ScriptLock lock;
    Sqwrap::Function scriptClass = vm->FindOrLoadClass(path.c_str(), nullptr);
    std::shared_ptr<std::istream> stream;
    if (scriptClass.IsNull())
        stream = tesk::vfs::Open(tesk::vfs::Path(file), kScriptOpenFlags);
    if (stream) {
        // A script that does not compile has been told with its line and column: once.
        const nstd::string source = tesk::FileNameOf(path, false) + ".nut";
        if (!vm->RunScript(*stream, source.c_str()))
            return Sqwrap::Object();
        scriptClass = vm->FindOrLoadClass(path.c_str(), nullptr);
    }
    if (scriptClass.IsNull()) {
        ReportContentErrorIn(level.GetLevelFolder() + Level_Board::kContentFile,
                             "no script class in '" + WrittenPath(file) + "'");
        return Sqwrap::Object();
    }
    if (!scriptClass.PushCall())
        return Sqwrap::Object();
    PushScriptLevelBoard(vm->Handle(), &level);
    Sqwrap::Object made = scriptClass.Call(1);
    return made;
}
