// Cursor entries of the resource manager: parsing the hot spot, loading image cursors, references.
#include "tesk/render/Cursor-Res.h"
#include "tesk/core/TeskCommon.h"

#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/render/ImageCursor.h"
#include "tesk/render/WinCursor.h"

#include <algorithm>
#include <cstdio>

namespace {

Fendle::ResourceManager::ResFactory<CursorRes> sCursorSection("Cursor");

// Rows or columns below 1 from a manifest count as 1, as they do when the cels are drawn;
// a negative product would otherwise ask for billions of delay entries.
unsigned CelCount(const Fendle::Image& image)
{
    return static_cast<unsigned>(std::max(image.GetRows(), 1) * std::max(image.GetCols(), 1));
}

} // namespace

int CursorRes::Kind()
{
    static const int kind = Fendle::ResourceManager::NewKind();
    return kind;
}

bool CursorRes::Parse(Fendle::ResourceManager::ParseContext& context)
{
    if (!BaseRes::Parse(context))
        return false;
    mHotspotX = mHotspotY = 0;
    if (const nstd::string* hotspot = context.Numbers("hotspot", true)) {
        // "x,y"; a number beyond the int range gives its nearest end.
        int xy[2] = {0, 0};
        const int count = ParseIntList(*hotspot, xy, 2);
        if (count >= 1)
            mHotspotX = xy[0];
        if (count >= 2)
            mHotspotY = xy[1];
    }
    return true;
}

bool CursorRes::Load(Fendle::ResourceManager::LoadContext& context)
{
    Fendle::ResourceManager& manager = *context.manager;
    if (Fendle::IsRefPath(mPath)) {
        auto* target = static_cast<CursorRes*>(manager.FindRes(Fendle::RefIdOf(mPath), Kind()));
        if (!target)
            return context.Fail(nstd::string("Cursor Ref not found: ") + mPath);
        // The cursor referred to tells its own failure.
        if (!target->mCursor && !Fendle::ResourceManager::LoadReferred(target, context))
            return context.FailTold(nstd::string("Cursor Ref did not load: ") + mPath);
        mCursor = target->mCursor;
        mLoaded = true;
        return true;
    }
    // An image entry that does not load tells its own fault; so does a cursor this one refers to.
    const bool imageEntry = manager.FindRes(mPath, Fendle::ResourceManager::kImage) != nullptr;
    if (boost::intrusive_ptr<Fendle::Image> image = manager.GetImage(mPath)) {
        boost::intrusive_ptr<tesk::ImageCursor> cursor(new tesk::ImageCursor);
        cursor->mImage = image;
        cursor->mFrameCount = CelCount(*image);
        cursor->mDefaultDelay = kDelay;
        cursor->mHotspotX = mHotspotX;
        cursor->mHotspotY = mHotspotY;
        cursor->mDelays.assign(cursor->mFrameCount, kDelay);
        if (!cursor->mDelays.empty())
            cursor->mDelays[0] = kFirstDelay;
        mCursor = cursor;
    } else if (imageEntry) {
        return context.FailTold(nstd::string("Cursor image did not load: ") + mPath);
    } else {
        mCursor = tesk::LoadCursorFile(tesk::vfs::Path(mPath));
    }
    mLoaded = mCursor != nullptr;
    // Told once the manifest was read (or now, the first time).
    if (!mLoaded)
        return FailMissing(context, Fendle::kCursorImage, "(no image entry of the resource manifest, no cursor file)");
    return true;
}

void CursorRes::Unload()
{
    mCursor = nullptr;
    mLoaded = false;
}

tesk::Cursor* CursorRes::CursorOf(Fendle::ResourceManager::BaseRes* entry)
{
    // A ring of references ends the walk with none.
    for (int hops = 0; entry && entry->mKind == Fendle::ResourceManager::kRef; ++hops)
        entry = hops < 64 ? static_cast<Fendle::ResourceManager::RefRes*>(entry)->mTarget : nullptr;
    if (!entry || entry->mKind != Kind())
        return nullptr;
    return static_cast<CursorRes*>(entry)->mCursor.get();
}
