// CursorRes: the resource manager's "Cursor" entries, image cursors made from image entries.
#pragma once

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/render/Cursor.h"

#include <boost/intrusive_ptr.hpp>

class CursorRes : public Fendle::ResourceManager::BaseRes {
public:
    // The first cel stays this long, every further one kDelay (sixtieths of a millisecond).
    static constexpr uint32_t kFirstDelay = 60000;
    static constexpr uint32_t kDelay = 4500;

    CursorRes() : BaseRes(Kind()) {}
    bool Parse(Fendle::ResourceManager::ParseContext& context) override;
    bool Load(Fendle::ResourceManager::LoadContext& context) override;
    void Unload() override;
    // An image entry's id (a weak one too) or a cursor file.
    const tesk::NameKind* PathKind() const override { return &Fendle::kCursorImage; }

    // The kind number handed out for "Cursor".
    static int Kind();
    // The cursor of a cursor entry, following references; none for other kinds.
    static tesk::Cursor* CursorOf(Fendle::ResourceManager::BaseRes* entry);

    int mHotspotX = 0;
    int mHotspotY = 0;
    boost::intrusive_ptr<tesk::Cursor> mCursor;
};
