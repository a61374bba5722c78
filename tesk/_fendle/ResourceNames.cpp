// The lookups of the names the resource manager answers.
#include "tesk/_fendle/ResourceNames.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/NameKinds.h"

namespace Fendle {

// Answers a name resolver's questions about image, font and string ids from the resource manager's
// entries. Image and font lookups share FindDeclared, which tries the id under the wanted kind
// first and then follows one reference. String ids are looked up inside the table that the use's
// scope names. With no manager, the lookups answer kUnsound instead of kMissing.
tesk::NameFound FindDeclared(const std::string& id, int kind)
{
    ResourceManager* manager = ResourceManager::Get();
    if (manager == nullptr)
        return tesk::NameFound::kUnsound;
    const nstd::string name(id.c_str());
    if (manager->FindRes(name, kind) != nullptr)
        return tesk::NameFound::kFound;
    // A reference not loaded yet names its target by id (never another reference).
    const ResourceManager::BaseRes* reference = manager->FindRes(name, ResourceManager::kRef);
    const ResourceManager::BaseRes* target =
        reference != nullptr ? manager->FindRes(reference->mPath, ResourceManager::kAny) : nullptr;
    // The target was found with kAny, so its kind is tested here: a reference to a font, asked for
    // as an image, is kMissing.
    return target != nullptr && target->mKind == kind ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
}

void DefineResourceNames(tesk::NameResolver& names)
{
    names.Define(tesk::names::kImage,
                 [](const tesk::NameUse& use, std::string&) { return FindDeclared(use.name, ResourceManager::kImage); });
    names.Define(tesk::names::kFont,
                 [](const tesk::NameUse& use, std::string&) { return FindDeclared(use.name, ResourceManager::kFont); });
    names.Define(tesk::names::kStringId, [](const tesk::NameUse& use, std::string& where) {
        ResourceManager* manager = ResourceManager::Get();
        StringTable* table = manager != nullptr ? manager->GetStringTable(nstd::string(use.scope.c_str())) : nullptr;
        if (table == nullptr || !table->ReadWhole())
            return tesk::NameFound::kUnsound;
        const int index = table->FindIndex(use.name.c_str());
        // Both ends are checked, so in a table of 3 strings only indexes 0 to 2 count as found.
        if (index >= 0 && index < table->Size())
            return tesk::NameFound::kFound;
        where = "in the string table " + std::string(table->File().c_str());
        return tesk::NameFound::kMissing;
    });
}

} // namespace Fendle
