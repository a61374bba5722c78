// The level script's image list: loading on first use of a path, drawing every position.
#include "GAME/ScriptImageList.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/core/ContainedJoin.h"

bool ScriptImageList::Add(const nstd::string& path, const Vector3& position)
{
    if (mPositions >= kMaxPositions)
        return false;
    for (Entry& entry : mEntries) {
        if (entry.path == path) {
            entry.positions.push_back(position);
            ++mPositions;
            return true;
        }
    }
    // The path comes from a script: it must stay inside the data folders.
    tesk::vfs::Path contained;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path("data"), path, contained))
        return true;
    boost::intrusive_ptr<Fendle::Image> image = Fendle::Image::GetImage(path);
    if (!image)
        return true;
    Entry entry;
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
