// The resource manager's registry: groups, the id map, lookups and group loads.
#include "tesk/_fendle/ResourceManager.h"

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"

#include <algorithm>

namespace Fendle {

// Keeps resource entries in named groups, which own them, and in an id map of plain pointers that
// serves the lookups. Entries load in one of two ways: a LoadContext cursor walks a group and
// stops at the first failure, while Group::LoadAll and the on-demand LoadRes report a failure and
// let the caller go on. Both run through LoadEntry, which stops an entry from loading inside its
// own load. Loads and lookups share one recursive mutex, because loading an entry may look up and
// load others on the same thread.
ResourceManager* ResourceManager::sInstance = nullptr;

namespace {

// Kinds handed out at start-up begin after this one; the built-in kinds stay below.
int gLastKind = 9;
// Not owned here. While it is null, particle system entries load without a definition.
ResourceManager::PSystemMaker* gPSystemMaker = nullptr;

std::string Key(const nstd::string& text) { return text.str(); }

} // namespace

// The manager made last becomes the instance; the destructor clears the pointer only if it still
// names the manager being destroyed.
ResourceManager::ResourceManager() { sInstance = this; }

ResourceManager::~ResourceManager()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const bool anyLinked = !mIds.empty();
    // While ids are linked, every loaded group is unloaded before the first entry is destroyed.
    // Otherwise the loop below unloads each loaded group just before destroying it.
    if (anyLinked)
        for (auto& [name, group] : mGroups)
            if (group->mLoaded)
                group->Unload();
    if (sInstance == this)
        sInstance = nullptr;
    while (!mGroups.empty()) {
        // The group is moved out before its map slot is erased, so it lives to the end of this
        // pass. Its entries leave the id map before they are freed, or the map would keep dangling
        // pointers.
        std::unique_ptr<Group> group = std::move(mGroups.begin()->second);
        mGroups.erase(mGroups.begin());
        if (group->mLoaded)
            group->Unload();
        for (auto& entry : group->mEntries)
            if (entry->mLinked)
                Unlink(entry.get());
    }
}

// Counting up before returning makes the first kind handed out 10, just past the built-in range.
int ResourceManager::NewKind() { return ++gLastKind; }
void ResourceManager::SetPSystemMaker(PSystemMaker* maker) { gPSystemMaker = maker; }
ResourceManager::PSystemMaker* ResourceManager::GetPSystemMaker() { return gPSystemMaker; }

// Only the first failure keeps its text; later calls change nothing. The result is always false,
// so a loader can record its failure and return in one statement.
bool ResourceManager::LoadContext::Fail(const nstd::string& text)
{
    if (!failed) {
        failed = true;
        // A loader's text is its words and the entry's path or id: the path as reports write it.
        error = WithRefusedPackages(nstd::string(tesk::ReportedPath(text.c_str()).c_str()));
    }
    return false;
}

// The flag must be set before Fail, which sets failed. A later call must not mark an earlier,
// still untold failure as told.
bool ResourceManager::LoadContext::FailTold(const nstd::string& text)
{
    if (!failed)
        told = true;
    return Fail(text);
}

// Marks the text as already naming its place, so ErrorOf adds no declaration to it. As in
// FailTold, only the first failure may set the flag.
bool ResourceManager::LoadContext::FailPlaced(const nstd::string& text)
{
    if (!failed)
        placed = true;
    return Fail(text);
}

nstd::string ResourceManager::LoadContext::ErrorOf(const BaseRes& entry) const
{
    return placed ? error : error + Declaration(entry);
}

// A package that could not be opened is the likely reason a resource is missing: the
// error the player sees names it.
nstd::string ResourceManager::WithRefusedPackages(const nstd::string& text)
{
    const nstd::string refused = tesk::vfs::RefusedPackages();
    if (refused.empty())
        return text;
    return text + " (damaged package not read: " + refused + ")";
}

ResourceManager::Group* ResourceManager::FindGroup(const nstd::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = mGroups.find(Key(name));
    return it == mGroups.end() ? nullptr : it->second.get();
}

// Indexing the map makes an empty slot for a new name, which is filled at once so that no null
// group stays behind. Takes no lock itself.
ResourceManager::Group* ResourceManager::FindOrCreateGroup(const nstd::string& name)
{
    std::unique_ptr<Group>& slot = mGroups[Key(name)];
    if (!slot)
        slot = std::make_unique<Group>(name, this);
    return slot.get();
}

int ResourceManager::GetGroupSize(const nstd::string& name)
{
    Group* group = FindGroup(name);
    return group ? group->mCount : 0;
}

// Several entries may share an id. The newest goes last, where FindRes looks: after linking A and
// then B under one id, B is found, and unlinking B brings A back. Linking an entry twice would
// list it twice, so callers check mLinked first.
void ResourceManager::Link(BaseRes* entry)
{
    std::vector<BaseRes*>& same = mIds[Key(entry->mId)];
    same.push_back(entry);
    entry->mLinked = true;
}

// An emptied list must leave the map too, since FindRes takes the last element of whatever list it
// finds.
void ResourceManager::Unlink(BaseRes* entry)
{
    auto it = mIds.find(Key(entry->mId));
    if (it != mIds.end()) {
        std::vector<BaseRes*>& same = it->second;
        same.erase(std::remove(same.begin(), same.end(), entry), same.end());
        if (same.empty())
            mIds.erase(it);
    }
    entry->mLinked = false;
}

// Takes an entry whose parse failed out of its group and the id map again.
void ResourceManager::Forget(BaseRes* entry)
{
    if (entry->mLinked)
        Unlink(entry);
    Group* group = entry->mGroup;
    if (!group)
        return;
    auto& entries = group->mEntries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->get() == entry) {
            // Ownership is given up before the slot is erased, because ParseEntry deletes the
            // entry itself; erasing alone would free it a first time.
            it->release();
            entries.erase(it);
            --group->mCount;
            break;
        }
    entry->mGroup = nullptr;
}

// On failure the entry is deleted, so the caller must not touch the pointer after a false result.
bool ResourceManager::ParseEntry(ParseContext& context, BaseRes* entry)
{
    if (entry->Parse(context))
        return true;
    context.manager->Forget(entry);
    delete entry;
    return false;
}

// Resets the context for a fresh walk. The end is fixed at the present number of entries, so ones
// added later are not part of this load. An unknown group leaves failed unset, and LoadGroup then
// returns true with nothing loaded.
void ResourceManager::BeginGroupLoad(const nstd::string& name, LoadContext& context)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    context.manager = this;
    context.error = nstd::string();
    context.failed = false;
    context.told = false;
    context.placed = false;
    context.group = FindGroup(name);
    context.cursor = 0;
    context.end = context.group ? context.group->mEntries.size() : 0;
}

// Handles one entry per call. False means either the end of the group or a failure, and
// context.failed tells which. An entry that is loaded already counts as a successful step.
bool ResourceManager::LoadNextResource(LoadContext& context)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (context.failed || !context.group || context.cursor >= context.end)
        return false;
    BaseRes* entry = context.group->mEntries[context.cursor++].get();
    if (!entry->mLoaded && !LoadEntry(entry, context)) {
        // Some kinds fail without a text (a "!sys:" font, a cursor naming nothing): the group
        // load must still report the failure, or the rest of the group is silently left out.
        context.Fail(nstd::string("Failed to load resource: ") + entry->mId);
        // The player's message names what to mend: the id and the manifest that declares it.
        context.error = context.ErrorOf(*entry);
        // A fault told already (at its manifest's line) is not logged as a second content error.
        if (!context.told)
            TESK_LOG << "Content error: resource " << entry->mId << " of group " << context.group->mName
                     << " failed to load: " << context.error << '\n';
        return false;
    }
    // Set from the first good step on, so that ReleaseGroup, which passes over groups not marked
    // loaded, also unloads a group whose walk stopped halfway.
    context.group->mLoaded = true;
    return true;
}

bool ResourceManager::LoadGroup(const nstd::string& name, LoadContext& context)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    BeginGroupLoad(name, context);
    while (LoadNextResource(context)) {
    }
    return !context.failed;
}

// An empty name releases every loaded group.
void ResourceManager::ReleaseGroup(const nstd::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& [key, group] : mGroups)
        if (group->mLoaded && (name.empty() || group->mName == name))
            group->Unload();
}

// Unlike LoadGroup, gives each entry a context of its own, so one failure does not end the walk,
// and the group is marked loaded even if some entries failed.
void ResourceManager::Group::LoadAll()
{
    std::lock_guard<std::recursive_mutex> lock(mManager->mMutex);
    mLoaded = false;
    for (auto& entry : mEntries) {
        // Refs are reset first, so that each one looks up its target anew instead of keeping an
        // earlier one.
        if (entry->mKind == kRef)
            entry->Unload();
        if (entry->mLoaded)
            continue;
        // Each entry's failure is its own: the group goes on without it, and its author is told.
        LoadContext context;
        context.manager = mManager;
        context.group = this;
        if (!LoadEntry(entry.get(), context))
            ReportLoadFailure(*entry, context);
    }
    mLoaded = true;
}

// Entries stay in the group and in the id map, so they can still be found and loaded again.
void ResourceManager::Group::Unload()
{
    std::lock_guard<std::recursive_mutex> lock(mManager->mMutex);
    mLoaded = false;
    for (auto& entry : mEntries)
        entry->Unload();
}

void ResourceManager::Group::LinkIds()
{
    std::lock_guard<std::recursive_mutex> lock(mManager->mMutex);
    for (auto& entry : mEntries)
        if (!entry->mLinked)
            mManager->Link(entry.get());
}

// Hides the entries from lookups by id; the group still owns them, and LinkIds can bring them
// back.
void ResourceManager::Group::UnlinkIds()
{
    std::lock_guard<std::recursive_mutex> lock(mManager->mMutex);
    for (auto& entry : mEntries)
        if (entry->mLinked)
            mManager->Unlink(entry.get());
}

// Asking for kRef returns the Ref itself; any other kind, kAny included, follows it to its target.
// A kind that does not match gives null, which is what makes the casts in the typed getters valid.
ResourceManager::BaseRes* ResourceManager::FindRes(const nstd::string& id, int kind)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = mIds.find(Key(id));
    if (it == mIds.end())
        return nullptr;
    // Only the newest entry of the id is considered; an older one of the wanted kind behind it is
    // not tried.
    BaseRes* entry = it->second.back();
    // A chain of Refs ends at a real entry; the guard stops a chain that loops.
    for (size_t hops = 0; entry && kind != kRef && entry->mKind == kRef; ++hops)
        entry = hops <= mIds.size() ? static_cast<RefRes*>(entry)->mTarget : nullptr;
    if (!entry || (kind != kAny && entry->mKind != kind))
        return nullptr;
    return entry;
}

// Returns null both for an unknown id and for a failed load. An entry that is already being loaded
// further up the call chain also gives null, without a report, since LoadEntry turns it away
// before any text is recorded.
ResourceManager::BaseRes* ResourceManager::LoadRes(const nstd::string& id, int kind)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    BaseRes* entry = FindRes(id, kind);
    if (entry && !entry->mLoaded) {
        LoadContext context;
        context.manager = this;
        if (!LoadEntry(entry, context)) {
            // Asked for on demand: the caller goes on without it, and the author is told.
            ReportLoadFailure(*entry, context);
            return nullptr;
        }
    }
    return entry;
}

nstd::string ResourceManager::Declaration(const BaseRes& entry)
{
    nstd::string text = nstd::string(" (resource ") + entry.mId;
    if (!entry.mManifest.empty())
        text += nstd::string(" of ") + entry.mManifest;
    if (entry.mLine > 0)
        text += nstd::string(", line ") + std::to_string(entry.mLine).c_str();
    return text + ")";
}

// Reports an entry at most once, however often its load is tried again. A fault told elsewhere
// only goes to the log, not out as a second content error.
void ResourceManager::ReportLoadFailure(BaseRes& entry, const LoadContext& context)
{
    if (!context.failed || entry.mTold)
        return;
    entry.mTold = true;
    if (context.told)
        TESK_LOG << "Resource " << entry.mId << " not loaded: " << context.error << '\n';
    else
        ReportContentError(context.ErrorOf(entry));
}

void ResourceManager::ReportContentError(const nstd::string& text)
{
    // The application's road logs the report itself.
    if (FendleAppBase* app = FendleAppBase::Instance())
        app->ReportError(text.c_str());
    else
        tesk::ReportContentError(text.c_str());
}

// The flag breaks circles: if image A refers to B and B back to A, the inner request for A fails
// here instead of recursing without end. It does not look at mLoaded, so callers check that first.
bool ResourceManager::LoadEntry(BaseRes* entry, LoadContext& context)
{
    if (entry->mLoading)
        return false;
    entry->mLoading = true;
    const bool ok = entry->Load(context);
    entry->mLoading = false;
    return ok;
}

// Loads the target under its own context, so its failure is reported with the target's id and
// manifest. The outer context then receives the text as already told, which keeps the same fault
// from being reported again for the referring entry.
bool ResourceManager::LoadReferred(BaseRes* entry, LoadContext& context)
{
    LoadContext own;
    own.manager = context.manager;
    if (LoadEntry(entry, own))
        return true;
    ReportLoadFailure(*entry, own);
    if (own.failed)
        context.FailTold(own.error);
    return false;
}

// Never loads anything. A missing or unloaded entry is logged and trips the assertion, and the
// result is null if execution goes on.
ResourceManager::BaseRes* ResourceManager::GetLoadedRes(const nstd::string& id, int kind)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    BaseRes* entry = FindRes(id, kind);
    if (!entry)
        TESK_LOG << "Resource not found: " << id << '\n';
    else if (!entry->mLoaded)
        TESK_LOG << "Resource not loaded: " << id << '\n';
    const bool usable = entry && entry->mLoaded;
    TESK_ASSERT_NAMED(usable, "aRes && aRes->mLoaded");
    return usable ? entry : nullptr;
}

// Loads the image on first use, which may read files while the mutex is held; GetImageIfLoaded
// only looks.
boost::intrusive_ptr<Image> ResourceManager::GetImage(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto* entry = static_cast<ImageRes*>(LoadRes(id, kImage));
    return entry ? entry->mImage : nullptr;
}

boost::intrusive_ptr<Image> ResourceManager::GetImageIfLoaded(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto* entry = static_cast<ImageRes*>(FindRes(id, kImage));
    return entry && entry->mLoaded ? entry->mImage : nullptr;
}

// The entry keeps the reference and the caller gets a plain pointer, so it should not be kept past
// the entry's unload.
Font* ResourceManager::GetFont(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto* entry = static_cast<FontRes*>(LoadRes(id, kFont));
    return entry ? entry->mFont.get() : nullptr;
}

Font* ResourceManager::GetFontIfLoaded(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto* entry = static_cast<FontRes*>(FindRes(id, kFont));
    return entry && entry->mLoaded ? entry->mFont.get() : nullptr;
}

Font* ResourceManager::GetLoadedFont(const nstd::string& id)
{
    auto* entry = static_cast<FontRes*>(GetLoadedRes(id, kFont));
    return entry ? entry->mFont.get() : nullptr;
}

// Unlike GetFont, does not load on demand: an unloaded table gives null, without a log line.
StringTable* ResourceManager::GetStringTable(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto* entry = static_cast<StringTableRes*>(FindRes(id, kStringTable));
    return entry && entry->mLoaded ? entry->mTable.get() : nullptr;
}

StringTable* ResourceManager::GetLoadedStringTable(const nstd::string& id)
{
    auto* entry = static_cast<StringTableRes*>(GetLoadedRes(id, kStringTable));
    return entry ? entry->mTable.get() : nullptr;
}

nstd::string ResourceManager::GetString(const nstd::string& tableId, const nstd::string& key)
{
    StringTable* table = GetLoadedStringTable(tableId);
    // Without its table the key itself shows, so the missing text is visible on screen.
    return table ? table->Get(key) : key;
}

// Null also for a loaded entry that has no definition, as when no maker was set at load time.
void* ResourceManager::GetPSystem(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto* entry = static_cast<PSystemRes*>(FindRes(id, kPSystem));
    return entry && entry->mLoaded ? entry->mDefinition : nullptr;
}

bool ResourceManager::declares(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return FindRes(id, kAny) != nullptr;
}

// Tries image, font and sound in turn. A lookup of the wrong kind ends in FindRes, so only an
// entry of the matching kind gets loaded. An image comes back as an intrusive_ptr and a font as a
// plain Font pointer, and a boost::any_cast must name exactly that type. Other kinds, and failed
// loads, give an empty value.
boost::any ResourceManager::get(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (boost::intrusive_ptr<Image> image = GetImage(id))
        return image;
    if (Font* font = GetFont(id))
        return font;
    if (BaseRes* sound = LoadRes(id, kSound))
        return sound->Value();
    return boost::any();
}

} // namespace Fendle
