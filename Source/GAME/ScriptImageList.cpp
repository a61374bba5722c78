// The level script's image list: loading on first use of a path, drawing every position.
#include "GAME/ScriptImageList.h"

#include "sqwrap/ScriptNames.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/ContainedJoin.h"


bool ScriptImageList::Add(const nstd::string& path, const Vector3& position, AddWork* work)
{
    AddWork ignored;
    AddWork& done = work != nullptr ? *work : ignored;
    if (mPositions >= kMaxPositions)
        return false;
    auto charge = [&](uint64_t entries, uint64_t pathBytes) {
        return done.charge == nullptr || done.charge(entries, pathBytes);
    };
    // The entries looked through are charged as the walk goes, a part at a time; a charge that
    // stops the script ends the walk with nothing added.
    constexpr size_t kChargedEntries = 64;
    size_t unpaid = 0;
    for (Entry& entry : mEntries) {
        ++done.entries;
        if (++unpaid == kChargedEntries) {
            unpaid = 0;
            if (!charge(kChargedEntries, 0))
                return true;
        }
        if (entry.path == path) {
            entry.positions.push_back(position);
            ++mPositions;
            return charge(unpaid, 0);
        }
    }
    if (!charge(unpaid, path.size()))
        return true;
    // The path comes from a script: it must stay inside the data folders.
    tesk::vfs::Path contained;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path("data"), path, contained)) {
        Sqwrap::TellScriptNameNamesNothing("image file", path.view(), "(a path that leaves the game's data)");
        return true;
    }
    if (!charge(0, path.size()))
        return true;
    done.cacheAsked = true;
    boost::intrusive_ptr<Fendle::Image> image;
    {
        Fendle::Image::MeteredLoads metered(done.meter);
        image = Fendle::Image::GetImage(path, nullptr, 1, nstd::string());
    }
    // A load its meter stopped is no missing picture: the script that pays for it stops.
    if (done.meter != nullptr && done.meter->Stopped())
        return true;
    if (!image) {
        // Told once at the script's line; nothing is drawn there.
        Sqwrap::TellScriptNameNamesNothing("image file", path.view(), "(no image of that name in the game's data)");
        return true;
    }
    Entry entry;
    const uint64_t pixels = uint64_t(Fendle::Image::GetStride(image->GetWidth(), image->GetFormat())) *
                            uint64_t(image->GetHeight() > 0 ? image->GetHeight() : 0);
    if (!entry.held.Take(pixels)) {
        done.overBound = true;
        return true;
    }
    entry.path = path;
    entry.positions.push_back(position);
    entry.image = image;
    mEntries.push_back(std::move(entry));
    ++mPositions;
    return true;
}

void ScriptImageList::Draw(Fendle::Graphics& g) const
{
    for (const Entry& entry : mEntries)
        for (const Vector3& at : entry.positions)
            g.DrawImage(entry.image.get(), static_cast<int>(at.x), static_cast<int>(at.y), true);
}
