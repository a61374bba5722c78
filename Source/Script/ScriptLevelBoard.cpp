// "Level_Board": the level's script methods, addressed by object name, and the level's
// script object made from its "ScriptObj".
#include "Script/ScriptLevelBoard.h"

#include "Events/ContentError.h"
#include "GAME/Level_Board.h"
#include "Script/ScriptBinding.h"
#include "sqwrap/ClassDef.h"
#include "sqwrap/Function.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/VM.h"
#include "sqwrap/WidgetHandles.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"

namespace {

using scriptapi::ByName;

constexpr uint32_t kScriptOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

// Levels are widgets: their script handles are the widget handles, cleared when the
// widget ends.
void* ResolveLevelBoard(void* handle)
{
    return static_cast<Level_Board*>(Sqwrap::ResolveWidgetHandle(handle));
}

// A script that adds places without clearing them is stopped at the list's bound; the places
// it holds are still drawn.
Sqwrap::ScriptError DrawImage(Level_Board* self, const char* path, Vector3 position)
{
    static_assert(ScriptImageList::kMaxPositions == 1024, "the refusal names the bound");
    if (self->drawImage(nstd::string(path), position))
        return {};
    return {"drawImage: the level draws at most 1024 images at a time; clearImages forgets them"};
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
        .Function("getStateName", &ByName<&Level_Board::getStateName>::Call)
        .Function("getStateNum", &ByName<&Level_Board::getStateNum>::Call)
        .Function("getPos", &ByName<&Level_Board::getPos>::Call)
        .Function("setPos", &ByName<&Level_Board::setPos>::Call)
        .Method("getClickedObject", &Level_Board::getClickedObject)
        .Function("getAngle", &ByName<&Level_Board::getAngle>::Call)
        .Function("setAngle", &ByName<&Level_Board::setAngle>::Call)
        .Function("setColor", &ByName<&Level_Board::setColor>::Call)
        .Function("getColor", &ByName<&Level_Board::getColor>::Call)
        .Function("setAlpha", &ByName<&Level_Board::setAlpha>::Call)
        .Function("getAlpha", &ByName<&Level_Board::getAlpha>::Call)
        .Function("setFrame", &ByName<&Level_Board::setFrame>::Call)
        .Function("getFrame", &ByName<&Level_Board::getFrame>::Call)
        .Function("IsMouseOver", &ByName<&Level_Board::IsMouseOver>::Call)
        .Method("getMousePos", &Level_Board::getMousePos)
        .Overload("setState", NewReceiverFunInvoker(+[](Level_Board* self, const char* name, int index) {
            self->SetObjectStateNum(nstd::string(name), index);
        }))
        .Overload("setState", NewReceiverFunInvoker(+[](Level_Board* self, const char* name, const char* state) {
            self->SetObjectStateName(nstd::string(name), nstd::string(state));
        }));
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
        ReportContentError(level.GetLevelFolder() + Level_Board::kContentFile + ": ScriptObj path '" + path +
                           "' refused");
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
        ReportContentError(level.GetLevelFolder() + Level_Board::kContentFile + ": no script class in '" + file +
                           "'");
        return Sqwrap::Object();
    }
    if (!scriptClass.PushCall())
        return Sqwrap::Object();
    PushScriptLevelBoard(vm->Handle(), &level);
    Sqwrap::Object made = scriptClass.Call(1);
    return made;
}
