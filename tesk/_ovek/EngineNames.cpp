// The engine's lookups of the names content gives.
#include "tesk/_ovek/EngineNames.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/ResourceNames.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/core/FileNames.h"
#include "tesk/core/NameKinds.h"
#include "tesk/render/CursorNames.h"
#include "tesk/sound/SoundNames.h"

#include <string_view>

namespace Ovek {

namespace {

// A particle system: a "PSystem" entry of the manifest, or a description file (named without
// its ".xml") in the scope's folder or from the data root.
tesk::NameFound FindParticleSystem(const tesk::NameUse& use, std::string& where)
{
    if (Fendle::FindDeclared(use.name, Fendle::ResourceManager::kPSystem) == tesk::NameFound::kFound)
        return tesk::NameFound::kFound;
    const tesk::NameFound file = tesk::FindNamedFile(use, ".xml", where);
    if (file == tesk::NameFound::kFound || use.scope.empty())
        return file;
    tesk::NameUse fromRoot = use;
    fromRoot.scope.clear();
    std::string unused;
    return tesk::FindNamedFile(fromRoot, ".xml", unused) == tesk::NameFound::kFound ? tesk::NameFound::kFound : file;
}

// An image file: as written, or without its extension (the image loader's ".jpg", ".png" or
// ".ogv").
tesk::NameFound FindImageFile(const tesk::NameUse& use, std::string& where)
{
    // "!ref:" names an image entry instead.
    constexpr std::string_view kRef = "!ref:";
    if (use.name.rfind(kRef, 0) == 0)
        return Fendle::FindDeclared(use.name.substr(kRef.size()), Fendle::ResourceManager::kImage);
    for (const char* extension : {".jpg", ".png", ".ogv"}) {
        std::string unused;
        if (tesk::FindNamedFile(use, extension, unused) == tesk::NameFound::kFound)
            return tesk::NameFound::kFound;
    }
    const tesk::NameFound found = tesk::FindNamedFile(use, "", where);
    if (found == tesk::NameFound::kMissing && where.rfind("(no file ", 0) == 0)
        where.insert(where.size() - 1, ", nor with .jpg, .png or .ogv");
    return found;
}

} // namespace

void DefineEngineNames(tesk::NameResolver& names)
{
    tesk::DefineFileNames(names);
    Fendle::DefineResourceNames(names);
    tesk::DefineCursorNames(names);
    tesk::sound::DefineSoundNames(names);
    names.Define(tesk::names::kParticleSystem, FindParticleSystem);
    names.Define(tesk::names::kImageFile, FindImageFile);
    // An animation file, named without its ".xml".
    names.Define(tesk::names::kAnimation, [](const tesk::NameUse& use, std::string& where) {
        return tesk::FindNamedFile(use, ".xml", where);
    });
    names.Define(tesk::names::kGuiPrototype, [](const tesk::NameUse& use, std::string&) {
        return Fendle::FindDeclared(use.name, Gui::Res::Kind());
    });
}

} // namespace Ovek
