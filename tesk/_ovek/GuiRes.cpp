// "Gui.Widget" manifest entries: the kind, the manifest section, loading by path or reference.
#include "tesk/_ovek/GuiRes.h"

#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/_ovek/VfsResIO.Gui.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"

namespace Ovek::Gui {

namespace {

constexpr uint32_t kReadFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

Fendle::ResourceManager::ResFactory<Res> sGuiWidgetSection("Gui.Widget");
// Taken during start-up, before any kind is asked for lazily, so that it is 10.
const int sKind = Res::Kind();
// An entry's file holds "Widget" and "Props" resources, whose readers must be in every
// program that has the entries.
const bool sFileReadersLinked = VFS::GuiProtoRes::Linked();

} // namespace

int Res::Kind()
{
    static const int kind = Fendle::ResourceManager::NewKind();
    return kind;
}

bool Res::Linked()
{
    return sKind != 0 && sFileReadersLinked;
}

bool Res::Load(Fendle::ResourceManager::LoadContext& context)
{
    Fendle::ResourceManager& manager = *context.manager;
    if (Fendle::IsRefPath(mPath)) {
        auto* target = static_cast<Res*>(manager.FindRes(Fendle::RefIdOf(mPath), Kind()));
        if (target == nullptr)
            return context.Fail(nstd::string("Gui Ref not found: ") + mPath);
        if (!target->mProto && !Fendle::ResourceManager::LoadEntry(target, context))
            return false;
        mProto = target->mProto;
        mLoaded = true;
        return true;
    }
    nstd::string file = mPath;
    if (!tesk::HasExtension(file, "xml"))
        file += nstd::string(".xml");
    // The file lies in the game's data: a path that would leave it is refused, never tried
    // on the host.
    tesk::vfs::Path path;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(), file, path)) {
        // Told once, by whoever ends on the failed load.
        return context.Fail(nstd::string("Gui path refused (it leaves the game's data): ") + mPath);
    }
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, kReadFlags);
    bool malformed = false;
    if (stream)
        LoadProtoFile(*stream, path, mProto, &manager, &malformed);
    if (!mProto && !stream)
        return FailMissing(context, Fendle::kLayoutFile, "(no file " + tesk::ReportedPath(path.c_str()) + ")");
    if (!mProto) {
        const nstd::string text = nstd::string("Gui Resource loading failed: ") + mPath;
        if (malformed)
            return context.FailTold(text);
        return context.Fail(text + (stream ? nstd::string(" (no Widget element in ") + path.c_str() + ")"
                                           : nstd::string(" (the file is missing)")));
    }
    mLoaded = true;
    return true;
}

void Res::Unload()
{
    mProto = nullptr;
    mLoaded = false;
}

Proto* FindResource(Fendle::ResourceManager::BaseRes* entry)
{
    if (entry == nullptr || entry->mKind != Res::Kind())
        return nullptr;
    return static_cast<Res*>(entry)->mProto.get();
}

} // namespace Ovek::Gui
