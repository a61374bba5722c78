// "VFS": the script's XML reader, the desktop folder, the guarded file copy and path helpers.
#include "sqwrap/VfsScriptApi.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#include "sqwrap/ClassDef.h"
#include "sqwrap/ScriptNames.h"
#include "sqwrap/ScriptSandbox.h"
#include "sqwrap/VfsReader.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"

namespace Sqwrap {

namespace {

// Files that another library opens itself: a real file is required.
constexpr uint32_t kRealFileOpenFlags = 36;
// Content files, from the folders and the packages (as the reader opens them).
constexpr uint32_t kContentOpenFlags = 20;

// A reader's document and walk count against the script machine's memory while the reader
// lives: a script that keeps many readers of a large file runs out of script memory, told.
ScriptError CountedReader(HSQUIRRELVM vm, VFS::Reader* reader)
{
    if (reader->CountIn(sq_getmemoryaccount(vm)))
        return {};
    reader->~Reader();
    return {"not enough memory"};
}
// The file's open, and its document read and parsed, are charged to the script.
ScriptError MakeReader(HSQUIRRELVM vm, nstd::string path, void* storage)
{
    ScriptError counted = CountedReader(vm, new (storage) VFS::Reader(path));
    const VFS::Reader* reader = static_cast<const VFS::Reader*>(storage);
    // A file that is not there is told once at the script's line (one that does not parse was
    // told by its parser); the reader reads nothing.
    if (counted.text == nullptr && !reader->HasDocument() && !path.empty() &&
        !tesk::vfs::Resolve(path.c_str(), kContentOpenFlags))
        TellScriptNameNamesNothing("file", path.view(), "(no such file in the game's data)");
    // Past the budget the script stops as the native returns; the reader made is not seen.
    (void)sq_chargework(vm, FileWorkTicks(3, counted.text == nullptr ? reader->Counted() : 0));
    return counted;
}
// Reader() and arguments that fit no constructor: a reader without document.
ScriptError MakeEmptyReader(HSQUIRRELVM vm, void* storage)
{
    return CountedReader(vm, new (storage) VFS::Reader());
}
bool TagByName(VFS::Reader* reader, TextNotCopied name)
{
    if (reader == nullptr)
        return false;
    const uint64_t before = reader->LookedThrough();
    const bool found = reader->Tag(name.text);
    ChargeRunningScript(SQInteger(reader->LookedThrough() - before) * SQ_WORK_ELEMENTS_PER_TICK);
    return found;
}
// A look-up by name walks the section's children or the element's attributes up to the one
// it finds (all of them when none): each one walked is charged as an element.
template <bool (VFS::Reader::*kStep)(const char*)>
bool ChargedLookUp(VFS::Reader* reader, TextNotCopied name)
{
    if (reader == nullptr)
        return false;
    const uint64_t before = reader->LookedThrough();
    const bool found = (reader->*kStep)(name.text);
    ChargeRunningScript(SQInteger(reader->LookedThrough() - before) * SQ_WORK_ELEMENTS_PER_TICK);
    return found;
}
bool NextTag(VFS::Reader* reader) { return reader != nullptr && reader->Tag(); }

// The path helpers walk their texts and copy them: AddSlash copies its path once, in one block;
// the normalizer walks it into the folder it builds, the joined result and the result's
// separators, four times in all. Charged as such, besides the arguments' own copies, a part at
// a time before the helper runs: a stop gives an empty text, which the script does not see (the
// machine tells the stop as the helper returns).
nstd::string ScriptAddSlash(nstd::string path)
{
    if (!ChargeRunningScriptInParts(SQInteger(path.size() / SQ_WORK_BULK_BYTES_PER_TICK)))
        return {};
    return VFS::AddSlash(path);
}
nstd::string ScriptNormalize(nstd::string path, nstd::string base)
{
    if (!ChargeRunningScriptInParts(SQInteger((path.size() + base.size()) * 4 / SQ_WORK_BYTES_PER_TICK)))
        return {};
    return VFS::Normalize(path, base);
}
nstd::string GetResourcesRoot()
{
    const tesk::AppPaths* paths = tesk::AppPaths::Instance();
    return paths != nullptr ? paths->ResourceFolder().Text() : nstd::string();
}
// A copy past the bounds of the scripts' folder is a script error.
OrScriptError<bool> ScriptFileCopy(nstd::string destination, nstd::string source)
{
    // The source looked up on the file system; the copy charges its own calls and bytes.
    ChargeRunningScript(FileWorkTicks(2));
    // A source that is not there is told once at the script's line; nothing is copied.
    if (!tesk::vfs::Resolve(source.c_str(), kRealFileOpenFlags))
        TellScriptNameNamesNothing("file", source.view(), "(no such file in the game's data)");
    bool full = false;
    const bool copied = DoSysFileCopy(destination, source, &full);
    if (full)
        return {false, "DoSysFileCopy: the scripts' folder is full (16 MB and 512 files at most)"};
    return {copied};
}
// The folder is made when missing: a look at each of its parents.
nstd::string ScriptDesktopPath()
{
    ChargeRunningScript(FileWorkTicks(3));
    return GetSysDesktopPath();
}

// The scripts' folder of the user data: the only place a script copies files to.
bool CheckedDestination(const nstd::string& destination, nstd::string& out)
{
    return ScriptFolderHostPath(destination, out);
}

} // namespace

nstd::string GetSysDesktopPath()
{
    std::filesystem::path folder;
    if (const char* desktop = std::getenv("XDG_DESKTOP_DIR"); desktop != nullptr && desktop[0] != '\0')
        folder = desktop;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        folder = std::filesystem::path(home) / "Desktop";
    else
        return nstd::string();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return nstd::string(folder.string().c_str());
}

bool DoSysFileCopy(const nstd::string& destination, const nstd::string& source, bool* full)
{
    nstd::string real;
    if (!tesk::vfs::Resolve(source.c_str(), kRealFileOpenFlags, &real))
        return false;
    nstd::string target;
    if (!CheckedDestination(destination, target))
        return false;
    const FolderWrite copied = CopyIntoScriptFolder(nstd::string(tesk::ToHostPath(real.c_str()).c_str()), target);
    if (full != nullptr)
        *full = copied == FolderWrite::Full;
    return copied == FolderWrite::Done;
}

void RegisterVfsScriptApi(const Object& vfsTable)
{
    ClassDef<VFS::Reader> reader(vfsTable, "Reader");
    reader.Constructor(&MakeReader)
        .FallbackConstructor(&MakeEmptyReader)
        .Function("enterSection", &ChargedLookUp<&VFS::Reader::EnterSection>)
        .Method("leaveSection", &VFS::Reader::LeaveSection)
        .Method("resetSection", &VFS::Reader::ResetSection)
        .Function("attrib", &ChargedLookUp<&VFS::Reader::Attrib>)
        .Overload("tag", NewReceiverFunInvoker(&TagByName))
        .Overload("tag", NewReceiverFunInvoker(&NextTag))
        .Method("read", &VFS::Reader::Read);
    reader.Commit();

    Object table = vfsTable;
    table.RegisterInvoker("GetSysDesktopPath", NewFunInvoker(&ScriptDesktopPath));
    table.RegisterInvoker("DoSysFileCopy", NewFunInvoker(&ScriptFileCopy));
    table.RegisterInvoker("AddSlash", NewFunInvoker(&ScriptAddSlash));
    table.RegisterInvoker("Normalize", NewFunInvoker(&ScriptNormalize));
    table.RegisterInvoker("GetResourcesRoot", NewFunInvoker(&GetResourcesRoot));
}

} // namespace Sqwrap
