// libFuzzer target: pointer files opened as the game opens them. The input is written as a
// ".cur" and as a ".ani" file of the data; a resource manifest's "Cursor" entries name one
// without its extension (found by trying ".cur", then ".ani") and the other with it, and
// the entries are loaded and taken as cursors. Each cursor is also opened by its path and
// shown.
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/render/WinCursor.h"

#include "DataFolderFuzz.h"

#include <fstream>

namespace {

constexpr const char* kManifest = "properties/cursors.xml";
constexpr const char* kStill = "cursors/still.cur";
constexpr const char* kAnimated = "cursors/busy.ani";

bool WriteManifest(const fuzzinput::DataFolder& folder)
{
    std::ofstream(folder.Root() + "/_datadirs/" + kManifest)
        << "<ResourceManifest><Resources id=\"Cursors\">"
           "<Cursor id=\"CURSOR_STILL\" path=\"cursors/still\" hotspot=\"3,4\"/>"
           "<Cursor id=\"CURSOR_BUSY\" path=\"cursors/busy.ani\"/>"
           "<Cursor id=\"CURSOR_AGAIN\" path=\"!ref:CURSOR_STILL\"/>"
           "</Resources></ResourceManifest>";
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("cursor-open", {kManifest, kStill, kAnimated});
    static const bool manifest = WriteManifest(folder);
    if (!manifest || !folder.Write(kStill, data, size) || !folder.Write(kAnimated, data, size))
        return 0;
    Fendle::ResourceManager manager;
    Fendle::ResourceManager::ParseContext parse;
    if (manager.LoadManifest(tesk::vfs::Path(kManifest), parse)) {
        if (Fendle::ResourceManager::Group* cursors = manager.FindGroup("Cursors")) {
            cursors->LinkIds();
            cursors->LoadAll();
            for (size_t i = 0; i < cursors->Size(); ++i)
                if (tesk::Cursor* cursor = CursorRes::CursorOf(cursors->At(i)))
                    cursor->Show();
        }
    }
    for (const char* path : {"cursors/still", "cursors/busy", kAnimated})
        if (boost::intrusive_ptr<tesk::Cursor> cursor = tesk::LoadCursorFile(tesk::vfs::Path(path)))
            cursor->Show();
    return 0;
}
