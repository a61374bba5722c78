// Diary pages: loading, placing in a half of the book, drawing, objects and animation states;
// the task page, the album pages and the page widgets.
#include "Game/Diary/DiaryPage.h"

#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"

#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Debug.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/render/Render.h"

#include <memory>

namespace {

// The page scene stands this far in front of the sheets when a page is drawn.
constexpr float kPageDepth = -100.0f;
// Scenes of a page may reach this far above and below its half of the book.
constexpr int kPageOverhang = 100;
// Album thumbnails lie in front of the album's background.
constexpr float kThumbDepth = -99.0f;

// The left and top edges count as inside, the right and bottom ones do not, so two rectangles side
// by side never both hold a point. With mX 10 and mWidth 5, x from 10 to 14 is inside. A zero
// width or height holds nothing.
bool Holds(const Fendle::TRect<int>& rect, int x, int y)
{
    return x >= rect.mX && y >= rect.mY && x < rect.mX + rect.mWidth && y < rect.mY + rect.mHeight;
}

// Gives null when the path is empty or does not resolve, so a page can exist without a scene and
// users of mScene must check it.
Ovek::SGxNodePtr LoadPageScene(const tesk::vfs::Path& path, StringTable* table, const char* label)
{
    Ovek::SGxNodePtr scene;
    // One that is not there was told with the diary's layout, at its line.
    if (path.empty() || !tesk::vfs::Resolve(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
        return scene;
    scene = LoadSceneTelling(path, "diary page's scene");
    if (scene && table) {
        SGxTextSTVisitor texts(table, label);
        scene->accept(texts);
    }
    return scene;
}

// Searches by type from the given node; callers treat null as not found.
template <class T>
T* FindBelow(Ovek::SGxNode& node)
{
    Ovek::SGxFindVisitorT<T> finder;
    node.accept(finder);
    return finder.result();
}

bool DeveloperInfoShown()
{
    GameHost* app = GetGameHost();
    return tesk::gDeveloperMode && app && app->DeveloperInfo();
}

} // namespace

// ---- Page ----

Page::Page(const nstd::string& name, const tesk::vfs::Path& scenePath, StringTable* table)
    : mName(name), mScene(LoadPageScene(scenePath, table, "Page( Diary )"))
{
}

// Takes page coordinates, from which PageWidget has already subtracted its offset. Where objects
// overlap, the first in mObjects wins. If its image name cannot be joined to the diary folder, the
// search ends with an empty string, which PageWidget::MouseDown takes as nothing to open.
nstd::string Page::GetObjectAt(int x, int y)
{
    for (const PageObject& object : mObjects) {
        if (!Holds(object.rect, x, y))
            continue;
        tesk::vfs::Path path;
        if (tesk::vfs::ContainedJoin(tesk::vfs::Path(kDiaryFolder), object.image, path))
            return path.Text();
        return nstd::string();
    }
    return nstd::string();
}

// Joins the page's scene and the book's background into one group for DrawPage. Without a
// background or a scene mPlaced stays as it was, but the rectangle, the offset and the animation
// states are still taken over.
void Page::Place(const Fendle::TRect<int>& rect, int offset, Ovek::SGxNode* background)
{
    mRect = rect;
    mOffset = offset;
    if (background && mScene) {
        // Cancels the shift DrawPage adds, so the background lies at minus the rectangle's corner.
        // For a rectangle at x 400, 300 wide, with offset 10, px is -560; DrawPage adds 10 + 150,
        // which leaves -400. A negative mX takes off two more widths: at -300 with the same width
        // and offset the result is -300.
        float px = float(-rect.mX - rect.mWidth / 2 - offset);
        if (rect.mX < 0)
            px -= float(2 * rect.mWidth);
        const float py = float(-rect.mY - rect.mHeight / 2);
        auto* group = new Ovek::SGxVecGroup;
        group->addChild(new Ovek::SGxPosition(Vector3(px, py, 0.0f), background));
        group->addChild(mScene.get());
        mPlaced = group;
    }
    // SetAnimationStates and SetAnimationTime only store times; here they reach the scene's
    // controls.
    ApplyAnimationStates();
}

void Page::DrawPage(tesk::Render& renderer, float seconds, bool clip)
{
    if (!mPlaced)
        return;
    // The clip is exactly as wide as the page but leaves room above and below: a page 500 high may
    // draw from -100 to 600.
    const Fendle::TRect<int> area =
        clip ? Fendle::TRect<int>(0, -kPageOverhang, mRect.mWidth, mRect.mHeight + 2 * kPageOverhang)
             : Fendle::TRect<int>(0, 0, 0, 0);
    auto visitor = std::make_unique<Ovek::DrawSortVisitor>();
    // Puts the scene's origin at the middle of the page, moved sideways by the offset. The nodes
    // must be gathered by accept before sort can order them, and sorted before draw.
    visitor->begin(seconds, Ovek::SGxContext(area, nullptr,
                                             Vector3(float(mOffset + mRect.mWidth / 2), float(mRect.mHeight / 2), kPageDepth),
                                             Ovek::kOpaqueWhite));
    mPlaced->accept(*visitor);
    visitor->sort();
    visitor->draw(renderer);
    visitor->reset();
}

// Overwrites the time of a known name or appends a new entry, so repeated calls for one name do
// not make the list grow.
void Page::SetAnimationTime(const nstd::string& name, float time)
{
    for (auto& state : mStates)
        if (state.first == name) {
            state.second = time;
            return;
        }
    mStates.emplace_back(name, time);
}

void Page::SetAnimationStates(const DiaryPageRecord& record)
{
    mStates.clear();
    for (const DiaryPageRecord::Anim& anim : record.Animas)
        mStates.emplace_back(anim.id, anim.time);
}

void Page::GetAnimationStates(DiaryPageRecord& record) const
{
    record.Animas.clear();
    for (const auto& state : mStates)
        record.Animas.push_back(DiaryPageRecord::Anim{state.first, state.second});
}

// A state whose node or control is not found is skipped but stays in mStates, so
// GetAnimationStates still hands it back for saving.
void Page::ApplyAnimationStates()
{
    if (!mScene)
        return;
    for (const auto& state : mStates) {
        // A copy, so that the stored name stays untouched by the lookup.
        nstd::string path = state.first;
        Ovek::SGxNode* node = mScene->findNode(path);
        Ovek::SGxAnimaControl* holder = node ? FindBelow<Ovek::SGxAnimaControl>(*node) : nullptr;
        Ovek::AnimaControl* control = holder ? holder->control() : nullptr;
        if (!control)
            continue;
        // A stored time of exactly zero means a stopped animation; any other time is set first and
        // then played on from there.
        if (state.second == 0.0f) {
            control->stop();
        } else {
            control->setTime(state.second, true);
            control->play();
        }
    }
}

// Goes through every object without stopping at the first hit, because flags left from the
// previous position must be cleared too. Overlapping objects can therefore all be marked, though
// GetObjectAt picks just one.
bool Page::UpdateHover(int x, int y)
{
    bool any = false;
    for (PageObject& object : mObjects) {
        object.hover = Holds(object.rect, x, y);
        any = any || object.hover;
    }
    return any;
}

void Page::ClearHover()
{
    for (PageObject& object : mObjects)
        object.hover = false;
}

// ---- Task page ----

TaskListPage::TaskListPage(const nstd::string& text, StringTable* table)
{
    mScene = LoadPageScene(tesk::vfs::Path(kScenePath), table, " Diary -> TaskListPage ");
    if (!mScene)
        return;
    nstd::string path = "TaskText";
    if (Ovek::SGxNode* node = mScene->findNode(path))
        mText = FindBelow<Ovek::SGxText>(*node);
    if (mText)
        mText->setText(text);
}

// ---- Album pages ----

PhotoAlbumPage::PhotoAlbumPage(Ovek::SGxNode* group, const tesk::vector<AlbumThumb>& thumbs) : mThumbs(thumbs)
{
    mScene = group;
}

nstd::string PhotoAlbumPage::GetObjectAt(int x, int y)
{
    // Slots are measured from the middle of the page, as the thumbnails are placed, so the point
    // is moved there first: on a page 300 by 400, the point (150, 200) becomes (0, 0).
    const int px = x - mRect.mWidth / 2, py = y - mRect.mHeight / 2;
    for (const AlbumThumb& thumb : mThumbs)
        if (Holds(thumb.slot, px, py))
            return thumb.photoPath.Text();
    return " ";
}

// Thumbnails are numbered from 1 without gaps; the first one that does not load ends the album.
// Five photos on two slots give three pages, holding 2, 2 and 1. With no slots or no background
// scene the result is empty.
tesk::vector<PagePtr> BuildAlbumPages(const tesk::vfs::Path& thumbsFolder, const tesk::vfs::Path& photoFolder,
                                      const tesk::vector<Fendle::TRect<int>>& slots, StringTable* table)
{
    tesk::vector<PagePtr> pages;
    if (slots.empty())
        return pages;
    Ovek::SGxNodePtr background =
        LoadPageScene(tesk::vfs::Path("locations/!Diary/photoalbum_page.obj.xml"), table, " Diary -> photoalbum_page.obj ");
    if (!background)
        return pages;
    boost::intrusive_ptr<Ovek::SGxVecGroup> group(new Ovek::SGxVecGroup);
    tesk::vector<AlbumThumb> thumbs;
    size_t slot = 0;
    // The page keeps the finished group as its scene, so the next page needs a new one. The
    // background node is shared by all the pages.
    auto finishPage = [&] {
        group->addChild(background.get());
        pages.push_back(new PhotoAlbumPage(group.get(), thumbs));
        group = new Ovek::SGxVecGroup;
        thumbs.clear();
        slot = 0;
    };
    for (int n = 1;; ++n) {
        const nstd::string name = StrFormat("photo_%d.png", n);
        const nstd::string thumbPath = tesk::vfs::Path(thumbsFolder / name).Text();
        boost::intrusive_ptr<Fendle::Image> picture = Fendle::Image::GetImage(thumbPath);
        if (!picture)
            break;
        const Fendle::TRect<int>& rect = slots[slot];
        // Positioned at the slot's centre: a slot at (10, 20) sized 100 by 80 gives (60, 60).
        group->addChild(new Ovek::SGxPosition(
            Vector3(float(rect.mX + rect.mWidth / 2), float(rect.mY + rect.mHeight / 2), kThumbDepth),
            new Ovek::SGxSprite(picture.get())));
        thumbs.push_back(AlbumThumb{thumbPath, tesk::vfs::Path(photoFolder / name), rect});
        if (++slot == slots.size())
            finishPage();
    }
    // Takes in a last, partly filled page. After a page that was just filled the group is empty,
    // so four photos on two slots do not add a blank third page.
    if (!group->children().empty())
        finishPage();
    return pages;
}

// ---- Page widget ----

void PageWidget::MouseMove(int x, int y)
{
    Fendle::Widget::MouseMove(x, y);
    // Objects are kept in page coordinates, so the widget's offset is taken off: with offset 20, x
    // 120 is tested as 100.
    mHover = mPage && mPage->UpdateHover(x - mOffset, y);
}

void PageWidget::MouseLeave()
{
    Fendle::Widget::MouseLeave();
    if (mPage)
        mPage->ClearHover();
    mHover = false;
}

void PageWidget::MouseDown(int x, int y, int button, int count)
{
    Fendle::Widget::MouseDown(x, y, button, count);
    if (!mPage)
        return;
    const nstd::string path = mPage->GetObjectAt(x - mOffset, y);
    if (!path.empty() && mListener)
        mListener->ShowCloseUp(path);
}

// Draws only the developer's outlines of the widget and its objects, not the page itself.
void PageWidget::Draw(Fendle::Graphics& graphics)
{
    if (!DeveloperInfoShown())
        return;
    graphics.SetColor(Ovek::Color(0, 0, 255, 20));
    graphics.FillRect(0, 0, mWidth, mHeight);
    graphics.SetColor(Ovek::Color(0, 0, 255, 40));
    graphics.DrawRect(0, 0, mWidth, mHeight);
    graphics.SetColor(Ovek::Color(0, 0, 255, 33));
    graphics.DrawRect(1, 1, mWidth - 2, mHeight - 2);
    if (!mPage)
        return;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    // Without the font the rectangles are still drawn, just without their ids.
    Fendle::Font* font = resources ? resources->GetFontIfLoaded("FONT_DEVELOP_TEXT_12") : nullptr;
    for (const PageObject& object : mPage->Objects()) {
        Fendle::TRect<int> rect = object.rect;
        // The reverse of the step in MouseMove: from page to widget coordinates.
        rect.mX += mOffset;
        if (object.hover) {
            graphics.SetColor(Ovek::Color(255, 0, 0, 100));
            graphics.FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        }
        graphics.SetColor(Ovek::Color(255, 0, 0, 190));
        graphics.DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        if (font) {
            graphics.SetFont(font);
            // Lowers the top so that one line of text sits mid-height: for a rectangle at y 100,
            // 60 high, and a font 12 high, it starts at 124.
            graphics.DrawStringAligned(Fendle::TRect<int>(rect.mX, rect.mY + rect.mHeight / 2 - font->mHeight / 2,
                                                          rect.mWidth, rect.mHeight),
                                       object.id.c_str(), -1, 0);
        }
    }
    graphics.SetColor(Ovek::kOpaqueWhite);
}
