// The pages of the diary book: a scene drawn in one half of the open book with clickable
// objects and named animation states (diary and story pages), the task page, the photo album
// pages, and the widget over each half of the open book.
#pragma once

#include "Profile/ProfileGameState.h"
#include "tesk/_fendle/ImageListener.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TRect.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

#include <utility>

class StringTable;
namespace tesk {
class Render;
}
namespace Ovek {
class SGxText;
}

// What the page widgets and the close-up blocker ask of the diary.
class DiaryInterface {
public:
    virtual ~DiaryInterface() = default;
    virtual void ShowCloseUp(const nstd::string& path) = 0;
    virtual void HideCloseUp() = 0;
};

// The folder of the diary's files; page object pictures lie below it.
inline constexpr const char* kDiaryFolder = "locations/!Diary";

struct PageObject {
    bool hover = false;
    nstd::string id;
    nstd::string image;  // below the diary's folder
    Fendle::TRect<int> rect;  // top-left form, in the page's frame
};

class Page : public Ovek::GCRefable, public Fendle::ImageListener {
public:
    using AnimationStates = tesk::vector<std::pair<nstd::string, float>>;

    // An empty page: no name, no scene.
    Page() = default;
    // The page's scene from its file (none for an empty path); with a string table its
    // texts are filled from it.
    Page(const nstd::string& name, const tesk::vfs::Path& scenePath, StringTable* table);
    ~Page() override = default;

    // The file path of the first object holding the point (left and top edges inside);
    // empty when none does.
    virtual nstd::string GetObjectAt(int x, int y);

    void AddObject(const PageObject& object) { mObjects.push_back(object); }
    // Places the page in a half of the book with a background, then applies the animation
    // states.
    void Place(const Fendle::TRect<int>& rect, int offset, Ovek::SGxNode* background);
    // Draws the placed page in its own frame (the caller has moved the origin to the top-left
    // of the page's rectangle), its scene advanced by that many seconds. Without clipping
    // the caller clips.
    void DrawPage(tesk::Render& renderer, float seconds, bool clip = true);

    void SetAnimationTime(const nstd::string& name, float time);
    void SetAnimationStates(const DiaryPageRecord& record);
    void GetAnimationStates(DiaryPageRecord& record) const;
    bool UpdateHover(int x, int y);
    void ClearHover();

    const nstd::string& Name() const { return mName; }
    const tesk::vector<PageObject>& Objects() const { return mObjects; }
    const AnimationStates& States() const { return mStates; }
    const Fendle::TRect<int>& Rect() const { return mRect; }
    int Offset() const { return mOffset; }
    Ovek::SGxNode* Scene() const { return mScene.get(); }
    Ovek::SGxNode* PlacedNode() const { return mPlaced.get(); }

protected:
    void ApplyAnimationStates();

    nstd::string mName;
    tesk::vector<PageObject> mObjects;
    AnimationStates mStates;
    Fendle::TRect<int> mRect;
    int mOffset = 0;
    Ovek::SGxNodePtr mScene;
    Ovek::SGxNodePtr mPlaced;
};

using PagePtr = boost::intrusive_ptr<Page>;

// The page of the Tasks book: the task list's text in the node "TaskText".
class TaskListPage : public Page {
public:
    static constexpr const char* kScenePath = "locations/!Diary/task_list_page.obj.xml";
    TaskListPage(const nstd::string& text, StringTable* table);
    Ovek::SGxText* TextNode() const { return mText; }

private:
    Ovek::SGxText* mText = nullptr;  // inside the scene
};

struct AlbumThumb {
    nstd::string thumbPath;
    tesk::vfs::Path photoPath;
    Fendle::TRect<int> slot;  // relative to the centre of the page
};

// A page of the photo album: thumbnails in the slots of "Diary.xml".
class PhotoAlbumPage : public Page {
public:
    PhotoAlbumPage(Ovek::SGxNode* group, const tesk::vector<AlbumThumb>& thumbs);
    // The photo path of the first thumbnail whose slot holds the point, else " ".
    nstd::string GetObjectAt(int x, int y) override;
    const tesk::vector<AlbumThumb>& Thumbs() const { return mThumbs; }

private:
    tesk::vector<AlbumThumb> mThumbs;
};

// The album pages of the photos "photo_<n>.png" found one after another from 1 in the
// thumbnail folder, as many per page as there are slots; the first missing number ends it.
tesk::vector<PagePtr> BuildAlbumPages(const tesk::vfs::Path& thumbsFolder, const tesk::vfs::Path& photoFolder,
                                      const tesk::vector<Fendle::TRect<int>>& slots, StringTable* table);

// The widget over one half of the open book: hovering and clicking the objects of the page
// lying flat there.
class PageWidget : public Ovek::SGxWidget<Fendle::Widget> {
public:
    explicit PageWidget(DiaryInterface* listener) : mListener(listener) {}

    void SetPage(Page* page) { mPage = page; }
    Page* GetPage() const { return mPage; }
    void SetOffset(int offset) { mOffset = offset; }
    int Offset() const { return mOffset; }
    bool IsHovering() const { return mHover; }

    void Draw(Fendle::Graphics& graphics) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseDown;

private:
    Page* mPage = nullptr;
    int mOffset = 0;
    bool mHover = false;
    DiaryInterface* mListener;
};
