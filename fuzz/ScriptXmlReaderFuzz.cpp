// libFuzzer target: the scripts' XML reader ("VFS.Reader"). The input is the document a
// script opens; a script walks it through the reader as scripts do: sections by the names
// the sample's files use, their attributes, their children's texts, each value read,
// sections reset and left, and steps past the end. The walk has a budget of steps, so a
// deep or wide document costs a bounded time.
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/VM.h"
#include "sqwrap/sqwrap_stackcvs.h"

#include "DataFolderFuzz.h"

#include <sstream>

namespace {

constexpr const char* kDocument = "data/fuzz.xml";

constexpr const char* kWalker = R"(
local names = ["Widget", "Resources", "Scene", "Button", "GameObject", "State", "String", "Buttons",
               "MainScreen", "Dialog", "Item", "Page", "Text", "Location", "Level", "Task"];
local attribs = ["id", "name", "val", "key", "text", "path", "type", "pos", "size", "idx", "rect", "rel"];
local budget = 0;

function walk(r, depth) {
  local total = 0;
  foreach (a in attribs)
    if (r.attrib(a)) total += r.read().len();
  for (local i = 0; i < 32 && r.tag(); i += 1) total += r.read().len();
  total += r.read().len();
  r.resetSection();
  if (depth >= 8) return total;
  foreach (n in names) {
    for (local k = 0; k < 16 && budget > 0; k += 1) {
      budget -= 1;
      local found = r.enterSection(n);
      if (found) total += walk(r, depth + 1);
      r.leaveSection();
      if (!found) break;
    }
    r.resetSection();
  }
  return total;
}

return function(path) {
  budget = 2000;
  local r = VFS.Reader(path);
  local total = walk(r, 0);
  // Past the document's end: more leaves than enters, then steps at the bottom.
  r.leaveSection();
  r.leaveSection();
  if (r.tag("any")) total += r.read().len();
  if (r.attrib("id")) total += r.read().len();
  r.resetSection();
  total += walk(r, 7);
  return total;
};
)";

Sqwrap::Object MakeWalker()
{
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    RegisterEngineScriptApi(vm);
    Sqwrap::DeferScriptErrors(true);
    std::istringstream code(kWalker);
    Sqwrap::Function script = vm.Compile(code, "walker.nut");
    if (!script.PushCall())
        return Sqwrap::Object();
    return script.Call(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("script-xml-reader", {kDocument});
    static const Sqwrap::Object walker = MakeWalker();
    if (walker.IsNull() || !folder.Write(kDocument, data, size))
        return 0;
    Sqwrap::Function walk(walker, Sqwrap::GetScriptVM()->GetRootTable());
    if (walk.PushCall()) {
        Sqwrap::PushString(walker.GetVM(), nstd::string(kDocument));
        walk.Call(1);
    }
    Sqwrap::TakeScriptErrors();
    Sqwrap::ForgetScriptErrors();
    return 0;
}
