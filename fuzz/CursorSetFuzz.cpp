// libFuzzer target: the cursor set. The input is a resource manifest with the two cursor sets
// and the installed cursors ("Cursors-Std", "Cursors-Big", "Cursors"); each set is chosen in
// turn as the game chooses it, and the installed cursors are loaded and taken as cursors.
// The data holds small cursor pictures, so that the entries that name them load for real.
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/render/Cursor-Res.h"

#include "DataFolderFuzz.h"

namespace {

constexpr const char* kManifest = "properties/resources.xml";

const char* const kPictures[] = {
    "images/cursors/pointer.png",     "images/cursors/hand.png",     "images/cursors/drag.png",
    "images/cursors/jump.png",        "images/cursors/look.png",     "images/cursors/big/pointer.png",
    "images/cursors/big/hand.png",    "images/cursors/big/drag.png", "images/cursors/big/jump.png",
    "images/cursors/big/look.png"};

// A 32 x 32 picture at each path the sample's sets name (listed when the folder was
// mounted, written now).
bool WritePictures(const fuzzinput::DataFolder& folder)
{
    boost::intrusive_ptr<Fendle::MemoryImage> image = Fendle::MemoryImage::Create(32, 32, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(image->GetBits());
    for (int i = 0; i < 32 * 32; ++i)
        bits[i] = (i % 7) ? 0xFF2040A0u : 0u;
    for (const char* picture : kPictures)
        tesk::SavePNG(nstd::string((folder.Root() + "/_datadirs/" + picture).c_str()), image.get());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder(
        "cursor-set", {kManifest, kPictures[0], kPictures[1], kPictures[2], kPictures[3], kPictures[4], kPictures[5],
                       kPictures[6], kPictures[7], kPictures[8], kPictures[9]});
    static const bool pictures = WritePictures(folder);
    if (!pictures || !folder.Write(kManifest, data, size))
        return 0;
    Fendle::ResourceManager manager;
    Fendle::ResourceManager::ParseContext parse;
    if (!manager.LoadManifest(tesk::vfs::Path(kManifest), parse))
        return 0;
    Fendle::ResourceManager::Group* standard = manager.FindGroup("Cursors-Std");
    Fendle::ResourceManager::Group* big = manager.FindGroup("Cursors-Big");
    for (int round = 0; round < 2; ++round) {
        Fendle::ResourceManager::Group* chosen = round == 0 ? standard : big;
        Fendle::ResourceManager::Group* other = round == 0 ? big : standard;
        if (other != nullptr) {
            other->Unload();
            other->UnlinkIds();
        }
        if (chosen != nullptr) {
            chosen->LinkIds();
            chosen->LoadAll();
        }
        if (Fendle::ResourceManager::Group* installed = manager.FindGroup("Cursors")) {
            installed->Unload();
            installed->LinkIds();
            installed->LoadAll();
            for (size_t i = 0; i < installed->Size(); ++i)
                CursorRes::CursorOf(installed->At(i));
        }
    }
    return 0;
}
