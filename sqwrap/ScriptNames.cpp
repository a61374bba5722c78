// Names scripts hand natives that name nothing, told once per place in the script.
#include "sqwrap/ScriptNames.h"

#include "sqwrap/WorkCharge.h"
#include "tesk/core/ContentErrors.h"

#include <mutex>
#include <set>
#include <string>

namespace Sqwrap {

namespace {

// Bounded, as scripts make names without end: past it a name is told each time it is met (the
// error list counts the repeats).
constexpr std::size_t kMostPlacesKept = 4096;

std::mutex gLock;
std::set<std::string>& Told()
{
    static std::set<std::string>* told = new std::set<std::string>();
    return *told;
}

} // namespace

bool TellScriptNameNamesNothing(std::string_view kind, std::string_view name, std::string_view where)
{
    HSQUIRRELVM vm = RunningNativeMachine();
    if (vm == nullptr)
        return false;
    // The innermost frame of a script function: the line that called the native.
    SQStackInfos info;
    std::string source;
    int line = 0;
    for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level)
        if (info.line > 0 && info.source != nullptr) {
            source = info.source;
            line = int(info.line);
            break;
        }
    if (source.empty())
        source = "a script";
    std::string key = source + '\0' + std::to_string(line) + '\0' + std::string(kind) + '\0' + std::string(name);
    {
        std::lock_guard<std::mutex> lock(gLock);
        std::set<std::string>& told = Told();
        if (told.count(key) != 0)
            return false;
        if (told.size() < kMostPlacesKept)
            told.insert(std::move(key));
    }
    tesk::ReportContentError(tesk::NamesNothing(source, line, kind, name, where).c_str());
    return true;
}

void ForgetScriptNamesTold()
{
    std::lock_guard<std::mutex> lock(gLock);
    Told().clear();
}

} // namespace Sqwrap
