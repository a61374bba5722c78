// The diary book: "Diary.xml", the books and their sheets, turning, tabs and commands, the
// pages received through game events, close-ups and the pages kept in the profile.
#include "Game/Diary/Diary.h"

#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Events/Screen.h"
#include "Game/Diary/NewTaskList.h"
#include "Game/Diary/PhotoSettings.h"
#include "Gui/BaseAnimaSoundable.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <cstdlib>

namespace {

// Runs the diary as a book of sheets, each with up to two pages, over a back scene with bookmarks.
// LoadLayout reads the pages and tabs once, and the profile and game events decide which pages
// have been received (mOpenedPages). When the widget is shown, or the mode changes, BuildBook
// turns the pages of the current mode into sheets; JumpTo places them at once and TurnTo starts
// them moving. UpdateF then steps the sheets while mBusy is set and hands the visible pages to the
// two page widgets when all of them rest. Taking the diary off the screen drops the sheets but
// keeps the received pages.
constexpr uint32_t kReadFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;
const Fendle::TRect<int> kDefaultBookRect(10, 10, 1004, 748);

// The layout gives rects by their centre. A centre of (512, 384) with a size of 1004 by 748
// becomes the corner (10, 10), which is the default book rect.
Fendle::TRect<int> FromCentre(const Fendle::TRect<int>& centred)
{
    return Fendle::TRect<int>(centred.mX - centred.mWidth / 2, centred.mY - centred.mHeight / 2, centred.mWidth,
                              centred.mHeight);
}

// The scene file of a path below the data root (".xml" appended), or an empty path when the
// name would leave it.
// Where the pages' close-up pictures lie.
constexpr const char* kCloseUpScope = "locations/!Diary/";

tesk::vfs::Path ScenePath(const nstd::string& folder, const nstd::string& name)
{
    tesk::vfs::Path path;
    if (name.empty() || !tesk::vfs::ContainedJoin(tesk::vfs::Path(folder), name + ".xml", path))
        return tesk::vfs::Path();
    return path;
}

void FillTexts(Ovek::SGxNode& scene, StringTable* table, const char* label)
{
    if (!table)
        return;
    SGxTextSTVisitor texts(table, label);
    scene.accept(texts);
}

void RaiseDiaryButton(const char* state)
{
    GameEvent_Button event;
    event.id = "diary";
    event.state = state;
    Ovek::Generator<GameEvent_Button>::Raise(event);
}

// A whole non-negative number written in decimal digits.
constexpr bool IsPageNumber(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The commands a bookmark or a button of the diary gives (OnCommand).
constexpr tesk::Words kDiaryCommands{"diary command", "Next, Prev, Close, End, Begin, Switch, Diary, Story, Tasks, PhotoAlbum",
                                     tesk::Words::kExact, &IsPageNumber, "a page number"};

bool ParsePageNumber(const nstd::string& text, int& number)
{
    // Same test as IsPageNumber, so a command that the layout check accepts as a page number can
    // be parsed here. Nine digits at most keep the value within a 32-bit int: 999999999 fits.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    number = std::atoi(text.c_str());
    return true;
}

} // namespace

const char* DiaryModeName(int mode)
{
    // OnCommand and BuildBook compare these words with commands, so they must stay spelled as in
    // kDiaryCommands.
    switch (mode) {
    case Diary_Diary:
        return "Diary";
    case Diary_Story:
        return "Story";
    case Diary_Tasks:
        return "Tasks";
    case Diary_PhotoAlbum:
        return "PhotoAlbum";
    default:
        return "";
    }
}

void DiaryBlocker::MouseDown(int x, int y, int button, int count)
{
    // The base handler runs first because HideCloseUp takes this widget out of the diary; nothing
    // touches the blocker after that call.
    Fendle::Widget::MouseDown(x, y, button, count);
    if (mListener)
        mListener->HideCloseUp();
}

// ---- Construction and layout ----

Diary::Diary(PhotoSettings* photoSettings, NewTaskList* taskList)
    : mTaskList(taskList), mPhotoSettings(photoSettings)
{
    Ovek::Generator<GameEvent_setDiaryState>::Instance().Subscribe(this, 0);
    {
        Fendle::XMLParser parser;
        // Without the table mStrings stays null, and FillTexts then leaves the scenes' texts as
        // they are.
        if (OpenParserTelling(parser, tesk::vfs::Path(kStringsPath), "diary's string table")) {
            mStrings = new StringTable;
            mStrings->Load(parser);
        }
    }
    // The layout has to come first: LoadPageStates puts the saved animation states into the pages
    // that LoadLayout creates.
    LoadLayout(kFolder);
    LoadPageStates();
}

Diary::~Diary()
{
    DropSheets();
    for (auto& tab : mTabs)
        if (HasWidget(tab.get()))
            RemoveWidget(tab.get());
    for (PageWidget* page : {mLeftPage.get(), mRightPage.get()})
        if (page && HasWidget(page))
            RemoveWidget(page);
    if (mBlocker && HasWidget(mBlocker.get()))
        RemoveWidget(mBlocker.get());
    // The back area is a member and is destroyed together with the diary, so the widget tree must
    // let go of it before that.
    if (HasWidget(&mBackArea))
        RemoveWidget(&mBackArea);
    UnsubscribeAll();
}

Ovek::SGxNodePtr Diary::LoadScene(const nstd::string& folder, const nstd::string& name, const char* label) const
{
    Ovek::SGxNodePtr scene;
    const tesk::vfs::Path path = ScenePath(folder, name);
    // The diary's layout names it: one that is not there is told with the layout's names, at
    // its line.
    if (path.empty() || !tesk::vfs::Resolve(path, kReadFlags))
        return scene;
    scene = LoadSceneTelling(path, "diary's scene");
    if (scene)
        FillTexts(*scene, mStrings.get(), label);
    return scene;
}

void Diary::LoadLayout(const nstd::string& folder)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    // The back area lives inside the diary: the extra reference keeps the widget tree's
    // counting from ever freeing it.
    intrusive_ptr_add_ref(&mBackArea);
    AddPanelIfMissing(&mBackArea);
    mLeftPage = new PageWidget(this);
    mRightPage = new PageWidget(this);
    mBookRect = kDefaultBookRect;

    tesk::vfs::Path path;
    std::shared_ptr<std::istream> stream;
    if (tesk::vfs::ContainedJoin(tesk::vfs::Path(folder), "Diary.xml", path))
        stream = OpenContentTelling(path, kReadFlags, "diary's layout");
    // The pictures the pages show in close-up, and the animated nodes of the back scene that the
    // bookmarks and sheets play, are looked up once the layout is read.
    tesk::NameUses names;
    std::string backScene;
    if (stream) {
        // The collector gathers the names read while it is alive; its scope ends with the reading,
        // and the names are looked up further down, when the back scene is there to be searched.
        const tesk::CollectNames collect(names);
        VFS::LoaderXml ar(*stream, path);
        const bool diary = ar.enterSection("Diary");
        // An archive that has already told its own error is not reported a second time.
        if (!diary && !ar.Told()) {
            tesk::MarkFileUnsound(path.c_str());
            ReportContentErrorIn(path.Text(), "the diary's layout has no Diary element");
        }
        if (diary) {
            Fendle::TRect<int> back;
            if (VFS::TryReadRectAttr(ar, "back_rect", back))
                mBackArea.Resize(back.mX - back.mWidth / 2, back.mY - back.mHeight / 2, back.mWidth, back.mHeight);
            nstd::string backName;
            if (VFS::ReadNameAttr(ar, "obj_path", tesk::names::kScene, backName, folder.view()) && !backName.empty()) {
                mBackScene = LoadScene(folder, backName, " Diary -> TaskListPage ");
                // The file's name is kept beside the loaded scene because the animation lookup
                // below needs both.
                backScene = ScenePath(folder, backName).Text().c_str();
            }
            ForEachChildElement(ar, [&](VFS::IOArchive& child) {
                if (child.isTag("OnLeaf")) {
                    // Starting from an empty set lets a second OnLeaf element replace the first
                    // instead of adding to it.
                    mLeafStates = AnimaSoundSet();
                    mLeafStates.Load(child);
                } else if (child.isTag("Pages")) {
                    ReadPagesElement(child, folder);
                } else if (child.isTag("StoryPages")) {
                    ReadPages(child, folder, kStoryPrefix, mStoryPages);
                } else if (child.isTag("PhotoPage")) {
                    ForEachChildElement(child, [&](VFS::IOArchive& thumb) {
                        if (!thumb.isTag("Thumb"))
                            return;
                        Fendle::TPoint<int> centre;
                        // A thumb without "width_height" keeps the size 0 by 0, but one without a
                        // centre makes no slot at all.
                        Fendle::TPoint<int> size(0, 0);
                        if (!VFS::TryReadPointAttr(thumb, "center", centre))
                            return;
                        VFS::TryReadPointAttr(thumb, "width_height", size);
                        mThumbSlots.push_back(
                            Fendle::TRect<int>(centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y));
                    });
                } else if (child.isTag("BookMark")) {
                    nstd::string name, command;
                    VFS::ReadNameAttr(child, "name", tesk::kText, name);
                    VFS::ReadWordAttr(child, "command", kDiaryCommands, command);
                    // The command is read before this test, so it is checked against the known
                    // words even for a bookmark that is dropped for want of a name.
                    if (name.empty())
                        return;
                    boost::intrusive_ptr<VirtualButton> tab(new VirtualButton(name, command, this));
                    tab->Load(child);
                    tab->Move(tab->mX + mX, tab->mY + mY);
                    mTabs.push_back(tab);
                }
            });
            ar.leaveSection();
        }
    }
    tesk::NameResolver resolver;
    // A close-up name may be a picture or a scene: "note" counts as found when either "note" or
    // "note.xml" is there. A name that leaves the folder is unsound, not merely missing.
    resolver.Define(tesk::names::kFile, [](const tesk::NameUse& use, std::string& where) {
        tesk::vfs::Path file;
        if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(kDiaryFolder), use.name.c_str(), file))
            return tesk::NameFound::kUnsound;
        if (tesk::vfs::Resolve(file, kReadFlags) || tesk::vfs::Resolve(tesk::vfs::Path(file.Text() + ".xml"), kReadFlags))
            return tesk::NameFound::kFound;
        where = "(no picture or scene " + std::string(use.scope) + use.name + " or .xml)";
        return tesk::NameFound::kMissing;
    });
    resolver.Define(tesk::names::kAnimation, [this, &backScene](const tesk::NameUse& use, std::string& where) {
        return BaseAnimaSoundable::FindAnimation(mBackScene.get(), backScene.c_str(), use, where);
    });
    // Must run after the layout is read, since the animation lookup searches mBackScene, which is
    // set during that reading.
    resolver.Resolve(names);
    mSheetsGroup = new Ovek::SGxVecGroup;
    AddPanelIfMissing(mLeftPage.get());
    AddPanelIfMissing(mRightPage.get());
    for (auto& tab : mTabs) {
        tab->BindAnimas(mBackScene.get());
        AddWidget(tab.get());
    }
}

void Diary::AddPanelIfMissing(Fendle::Widget* widget)
{
    if (widget && !HasWidget(widget))
        AddWidget(widget);
}

void Diary::ReadPagesElement(VFS::IOArchive& ar, const nstd::string& folder)
{
    VFS::TryReadIntAttr(ar, "offset_from_center_l", mLeftOffset);
    VFS::TryReadIntAttr(ar, "offset_from_center_r", mRightOffset);
    if (tesk::gDeveloperMode) {
        // The colours are only checked for their range; the values are not kept.
        int colour = 0;
        if (VFS::TryReadIntAttr(ar, "color_center", colour) && (colour < 0 || colour > 255))
            ReportContentError("Diary -> 'color_center' have be 0-255");
        if (VFS::TryReadIntAttr(ar, "color_edge", colour) && (colour < 0 || colour > 255))
            ReportContentError("Diary -> 'color_age' have be 0-255");
    } else {
        // The colours are checked in developer mode alone.
        ar.PassOverAttribute("color_center");
        ar.PassOverAttribute("color_edge");
    }
    nstd::string name;
    if (VFS::ReadNameAttr(ar, "double_page_obj_center", tesk::names::kScene, name, folder.view()))
        mCentreBackground = LoadScene(folder, name, " Diary -> TaskListPage ");
    name.clear();
    if (VFS::ReadNameAttr(ar, "double_page_obj_first_and_last", tesk::names::kScene, name, folder.view()))
        mEndBackground = LoadScene(folder, name, " Diary -> TaskListPage ");
    Fendle::TRect<int> rect;
    // Without a "rect" the book keeps the default one, and the page widgets are still sized from
    // it below.
    if (VFS::TryReadRectAttr(ar, "rect", rect))
        mBookRect = FromCentre(rect);
    const Fendle::TRect<int>& book = mBookRect;
    // The two widgets split the book in half. With the default rect the left one covers x 10 to
    // 512 and the right one 512 to 1014. The offsets mirror each other: an offset of 20 on both
    // sides is passed as -20 on the left and 20 on the right.
    mLeftPage->Resize(book.mX, book.mY, book.mWidth / 2, book.mHeight);
    mLeftPage->SetOffset(-mLeftOffset);
    mRightPage->Resize(book.mX + book.mWidth / 2, book.mY, book.mWidth / 2, book.mHeight);
    mRightPage->SetOffset(mRightOffset);
    ReadPages(ar, folder, "", mDiaryPages);
}

void Diary::ReadPages(VFS::IOArchive& ar, const nstd::string& folder, const char* prefix, tesk::vector<PagePtr>& pages)
{
    ForEachChildElement(ar, [&](VFS::IOArchive& element) {
        if (!element.isTag("Page"))
            return;
        nstd::string name, objPath;
        VFS::ReadNameAttr(element, "name", tesk::kText, name);
        // The page's scene, looked up with the layout's names (not again when it is shown).
        VFS::ReadNameAttr(element, "obj_path", tesk::names::kScene, objPath, folder.view());
        if (name.empty())
            return;
        // The prefix becomes part of the page's name, so a story page has to be received under its
        // prefixed name and is told apart from a diary page in the shared list of opened pages. An
        // unusable scene name gives the page an empty path.
        PagePtr page(new Page(nstd::string(prefix) + name, ScenePath(folder, objPath), mStrings.get()));
        ForEachChildElement(element, [&](VFS::IOArchive& obj) {
            if (!obj.isTag("Obj"))
                return;
            PageObject object;
            Fendle::TRect<int> rect;
            // An object needs both an id and a rect; one that lacks either is passed over, while
            // its page is still made.
            if (!VFS::ReadNameAttr(obj, "id", tesk::kText, object.id) || object.id.empty() || !VFS::TryReadRectAttr(obj, "rect", rect))
                return;
            // Shown in close-up: a scene beside it (the name and ".xml") or a picture.
            VFS::ReadNameAttr(obj, "image", tesk::names::kFile, object.image, kCloseUpScope);
            object.rect = FromCentre(rect);
            page->AddObject(object);
        });
        pages.push_back(page);
    });
}

// ---- Profile ----

void Diary::LoadPageStates()
{
    mOpenedPages.clear();
    ProfileManager* profiles = GetProfileManager();
    if (!profiles)
        return;
    for (const DiaryPageRecord& record : profiles->GetCurrentProfile().gameState.DiaryPages) {
        // The name is kept even when the layout has no such page: PagesOfMode shows nothing for
        // it, and Save writes it back with its id alone.
        mOpenedPages.push_back(record.id);
        for (const PagePtr& page : mDiaryPages)
            if (page->Name() == record.id)
                page->SetAnimationStates(record);
    }
}

void Diary::Save()
{
    ProfileManager* profiles = GetProfileManager();
    if (!profiles)
        return;
    tesk::vector<DiaryPageRecord>& records = profiles->GetCurrentProfileForWrite().gameState.DiaryPages;
    // The records are rewritten as a whole, in the order of mOpenedPages, because LoadPageStates
    // takes the order of the book from them.
    records.clear();
    for (const nstd::string& name : mOpenedPages) {
        DiaryPageRecord record;
        record.id = name;
        for (const PagePtr& page : mDiaryPages)
            if (page->Name() == name)
                page->GetAnimationStates(record);
        records.push_back(record);
    }
}

// ---- Game events ----

bool Diary::IsOpened(const nstd::string& name) const
{
    for (const nstd::string& opened : mOpenedPages)
        if (opened == name)
            return true;
    return false;
}

void Diary::OnSetDiaryState(const GameEvent_setDiaryState& payload)
{
    // A page that was received before is not added twice; the event then either opens the diary at
    // it or moves one of its animations to a given time.
    if (IsOpened(payload.page_name)) {
        if (payload.open) {
            OpenAtPage(payload.page_name);
        } else if (!payload.animation.empty()) {
            for (tesk::vector<PagePtr>* pages : {&mDiaryPages, &mStoryPages})
                for (const PagePtr& page : *pages)
                    if (page->Name() == payload.page_name) {
                        page->SetAnimationTime(payload.animation, payload.animation_time);
                        break;
                    }
        }
        return;
    }
    bool replaced = false;
    if (!payload.instead.empty())
        for (nstd::string& opened : mOpenedPages)
            if (opened == payload.instead) {
                // The new page takes over the place of the old one, so the pages around it keep
                // their numbers. If the page to replace was never received, the new one goes to
                // the end.
                opened = payload.page_name;
                replaced = true;
                break;
            }
    if (!replaced)
        mOpenedPages.push_back(payload.page_name);
    RaiseDiaryButton("new_page");
    // Forgetting the spread makes the next BuildBook open the diary at its last pages, where an
    // appended page stands. With mCurrentSpread at -1, TurnTo refuses to move until JumpTo has set
    // a spread again.
    mRememberedSpread = -1;
    mCurrentSpread = -1;
}

void Diary::OpenAtPage(const nstd::string& pageName)
{
    // Set before the request: if that puts the diary on the screen, AddedToManager builds the book
    // for the mode in force, and the search below needs the sheets of the Diary mode.
    mMode = Diary_Diary;
    if (mShowRequest)
        mShowRequest();
    for (size_t i = 0; i < mSheets.size(); ++i) {
        const DiarySheet& sheet = *mSheets[i];
        if (sheet.RightPage() && sheet.RightPage()->Name() == pageName) {
            // A right page is seen beside the left page of the sheet before it. The second page
            // lies on sheet 1 and so belongs to spread 0.
            if (i > 0)
                JumpTo(int(i) - 1);
            return;
        }
        if (sheet.LeftPage() && sheet.LeftPage()->Name() == pageName) {
            JumpTo(int(i));
            return;
        }
    }
}

// ---- Commands ----

void Diary::OnCommand(const nstd::string& command)
{
    const int last = int(mSheets.size()) - 1;
    if (command == kDiaryCommands("Next")) {
        if (mCurrentSpread + 1 <= last)
            TurnTo(mCurrentSpread + 1);
        return;
    }
    if (command == kDiaryCommands("Prev")) {
        if (mCurrentSpread - 1 >= 0)
            TurnTo(mCurrentSpread - 1);
        return;
    }
    if (command == kDiaryCommands("Close")) {
        if (mParent)
            mParent->RemoveWidget(this);
        return;
    }
    // Next, Prev and Close above work even while sheets are moving; the commands below wait until
    // the book rests.
    if (mBusy)
        return;
    if (command == kDiaryCommands("End")) {
        TurnTo(last);
    } else if (command == kDiaryCommands("Begin")) {
        TurnTo(0);
    } else if (command == kDiaryCommands("Switch")) {
        if (mMode == Diary_Diary)
            SwitchMode(Diary_Tasks);
        else if (mMode == Diary_Tasks)
            SwitchMode(Diary_Diary);
    } else if (command == kDiaryCommands("Diary") || command == kDiaryCommands("Story") ||
               command == kDiaryCommands("Tasks") || command == kDiaryCommands("PhotoAlbum")) {
        // Asking for the mode already shown does nothing, so the book is not rebuilt and stays at
        // its spread.
        for (int mode = Diary_Diary; mode <= Diary_PhotoAlbum; ++mode)
            if (command == DiaryModeName(mode) && mode != mMode)
                SwitchMode(mode);
    } else {
        int number = 0;
        if (!ParsePageNumber(command, number))
            return;
        // A number beyond the received pages is ignored.
        if (!(number - 1 < int(mOpenedPages.size())))
            return;
        // Two pages share a spread: 1 and 2 give spread 0, 3 and 4 give spread 1. The division
        // rounds toward zero, so 0 also gives spread 0.
        const int spread = (number - 1) / 2;
        if (spread < 0 || spread >= int(mSheets.size()))
            return;
        TurnTo(spread);
    }
}

void Diary::SwitchMode(int mode)
{
    // AddSheets appends to mSheets, so the old book has to go first or its pages would stay in
    // front of the new ones.
    DropSheets();
    mMode = mode;
    BuildBook();
}

// ---- Books and sheets ----

void Diary::DropSheets()
{
    mSheets.clear();
    if (mSheetsGroup)
        mSheetsGroup->clear();
    // The page widgets are emptied together with the sheets, so that they stop showing pages of a
    // book that is gone. The tests for null let this run before the layout has made the widgets.
    if (mLeftPage)
        mLeftPage->SetPage(nullptr);
    if (mRightPage)
        mRightPage->SetPage(nullptr);
}

tesk::vector<PagePtr> Diary::PagesOfMode()
{
    tesk::vector<PagePtr> pages;
    switch (mMode) {
    case Diary_Diary:
        // Diary pages come in the order they were received; story pages below keep the order of
        // the layout and are only filtered by what was received.
        for (const nstd::string& name : mOpenedPages)
            for (const PagePtr& page : mDiaryPages)
                if (page->Name() == name) {
                    pages.push_back(page);
                    break;
                }
        break;
    case Diary_Story:
        for (const PagePtr& page : mStoryPages)
            if (IsOpened(page->Name()))
                pages.push_back(page);
        break;
    case Diary_Tasks:
        if (mTaskList) {
            // The text is brought up to date first because the page is made from it anew each time
            // the Tasks book is built.
            mTaskList->UpdateText();
            pages.push_back(new TaskListPage(mTaskList->GetText(), mStrings.get()));
        }
        break;
    case Diary_PhotoAlbum:
        if (!mThumbSlots.empty() && mPhotoSettings)
            pages = BuildAlbumPages(mPhotoSettings->ThumbsFolder(), mPhotoSettings->PhotoFolder(), mThumbSlots,
                                    mStrings.get());
        break;
    default:
        break;
    }
    return pages;
}

void Diary::BuildBook()
{
    // Expects mSheets to be empty: SwitchMode drops the sheets just before, and AddedToManager
    // relies on RemovedFromManager having done so.
    mLeftPage->SetPage(nullptr);
    mRightPage->SetPage(nullptr);
    AddSheets(PagesOfMode());
    LayoutPages();
    const nstd::string modeName = DiaryModeName(mMode);
    for (auto& tab : mTabs) {
        // The tab of the current mode is shown active and is disabled, while the others are
        // enabled again.
        const bool active = tab->Command() == modeName;
        tab->SetDisabled(active);
        if (active)
            tab->Activate();
        else
            tab->Deactivate();
    }
    if (!mSheets.empty()) {
        const int count = int(mSheets.size());
        // The book opens at its end unless the Diary mode remembers a spread that still exists.
        // With three sheets and nothing remembered the target is 2.
        int target = count - 1;
        if (mMode == Diary_Diary && mRememberedSpread >= 0 && mRememberedSpread < count)
            target = mRememberedSpread;
        JumpTo(target);
    }
    mSheetsGroup->clear();
    for (const DiarySheetPtr& sheet : mSheets)
        mSheetsGroup->addChild(sheet.get());
}

void Diary::AddSheets(const tesk::vector<PagePtr>& pages)
{
    // No pages means no sheets at all; JumpTo and TurnTo then refuse every spread.
    if (pages.empty())
        return;
    auto newSheet = [&] {
        // The size is read before the sheet is added, so the number passed is the sheet's own
        // index.
        DiarySheetPtr sheet(new DiarySheet(mBookRect, int(mSheets.size())));
        sheet->SetStateSet(DiarySheet::kLeafState, mLeafStates);
        sheet->BindAnimas(mBackScene.get());
        mSheets.push_back(sheet);
        return sheet.get();
    };
    if (mSheets.empty())
        newSheet();
    // The first sheet carries only a left page, and each later one takes its right page first.
    // Four pages make three sheets: sheet 0 has page 1 on the left, sheet 1 has page 2 on the
    // right and page 3 on the left, and sheet 2 has page 4 on the right.
    for (const PagePtr& page : pages) {
        if (!mSheets.back()->LeftPage())
            mSheets.back()->SetLeftPage(page.get());
        else
            newSheet()->SetRightPage(page.get());
    }
}

void Diary::LayoutPages()
{
    const Fendle::TRect<int>& book = mBookRect;
    for (size_t i = 0; i < mSheets.size(); ++i) {
        DiarySheet& sheet = *mSheets[i];
        // The end background goes to the first page of the book and to a right page whose sheet
        // has no left page, which AddSheets can leave only on the last sheet.
        if (Page* left = sheet.LeftPage())
            left->Place(Fendle::TRect<int>(book.mX, book.mY, book.mWidth / 2, book.mHeight), -mLeftOffset,
                        i == 0 ? mEndBackground.get() : mCentreBackground.get());
        if (Page* right = sheet.RightPage())
            right->Place(Fendle::TRect<int>(book.mX - book.mWidth / 2, book.mY, book.mWidth / 2, book.mHeight),
                         mRightOffset, sheet.LeftPage() ? mCentreBackground.get() : mEndBackground.get());
    }
}

void Diary::JumpTo(int spread)
{
    const int count = int(mSheets.size());
    if (spread < 0 || spread >= count)
        return;
    mCurrentSpread = spread;
    // Sheets before the spread lie on the left (-1) and those after it on the right (1), which is
    // the same as having turned every sheet up to the spread.
    for (int i = 0; i < count; ++i)
        if (i != spread)
            mSheets[i]->SetPosition(i < spread ? -1.0f : 1.0f);
    DiarySheet& sheet = *mSheets[spread];
    // A sheet without a left page would show nothing when turned, so it stays on the right and the
    // spread before it becomes current. With four pages, jumping to sheet 2 ends at spread 1, with
    // pages 3 and 4 in view.
    if (sheet.LeftPage()) {
        sheet.SetPosition(-1.0f);
    } else {
        sheet.SetPosition(1.0f);
        if (spread == count - 1)
            mCurrentSpread = spread - 1;
    }
    if (mMode == Diary_Diary)
        mRememberedSpread = mCurrentSpread;
    // UpdateF skips its sheet work unless the diary is busy. The step of zero length settles the
    // visibility and fills the page widgets within this call.
    mBusy = true;
    UpdateF(0.0f);
}

void Diary::TurnTo(int target)
{
    const int count = int(mSheets.size());
    // A spread of -1, set when a new page arrives, fails here as well, so no turn starts from an
    // unknown place.
    if (target < 0 || target >= count || target == mCurrentSpread || mCurrentSpread < 0 || mCurrentSpread >= count)
        return;
    float delay = 0.0f;
    auto accepted = [&] {
        mBusy = true;
        // The widgets stay empty while sheets move; UpdateF fills them again once every sheet
        // rests.
        mLeftPage->SetPage(nullptr);
        mRightPage->SetPage(nullptr);
        delay += mSheetDelay;
    };
    if (target > mCurrentSpread) {
        // Each sheet starts mSheetDelay later than the one before. Going from spread 0 to 2 starts
        // sheet 1 without delay and sheet 2 one delay later. A sheet that refuses ends the run,
        // and mCurrentSpread counts only the turns that were accepted.
        for (int i = mCurrentSpread + 1; i <= target; ++i) {
            if (!mSheets[i]->StartTurn(-1, delay))
                break;
            accepted();
            ++mCurrentSpread;
        }
    } else {
        // Going back turns the current sheet itself, then the one below it. From spread 2 to 0
        // these are sheets 2 and 1, and sheet 0 stays on the left.
        while (mCurrentSpread > target) {
            if (!mSheets[mCurrentSpread]->StartTurn(1, delay))
                break;
            accepted();
            --mCurrentSpread;
        }
    }
    if (mMode == Diary_Diary)
        mRememberedSpread = mCurrentSpread;
}

void Diary::UpdateVisibility()
{
    const size_t count = mSheets.size();
    for (size_t i = 0; i < count; ++i) {
        DiarySheet& sheet = *mSheets[i];
        const float p = sheet.Position();
        bool visible = true;
        // Only the top sheet of each pile is shown: on the left the one with the highest index, on
        // the right the one with the lowest. With four sheets at spread 0, sheets 0 and 1 are
        // visible and 2 and 3 are hidden. A sheet in motion matches neither value and stays
        // visible.
        if (p == -1.0f)
            visible = !(i + 1 < count && mSheets[i + 1]->Position() == -1.0f);
        else if (p == 1.0f)
            visible = !(i >= 2 && mSheets[i - 1]->Position() == 1.0f);
        sheet.SetVisible(visible);
    }
}

void Diary::RefillPageWidgets()
{
    Page* left = nullptr;
    Page* right = nullptr;
    bool haveLeft = false, haveRight = false;
    for (const DiarySheetPtr& sheet : mSheets) {
        // Depends on UpdateVisibility having run first, since the hidden sheets of a pile also
        // rest at -1 or 1.
        if (!sheet->IsVisible())
            continue;
        if (sheet->Position() == -1.0f && !haveLeft) {
            left = sheet->LeftPage();
            haveLeft = left != nullptr;
        } else if (sheet->Position() == 1.0f && !haveRight) {
            right = sheet->RightPage();
            haveRight = right != nullptr;
        }
        if (haveLeft && haveRight)
            break;
    }
    // A side on which no page was found gets null, which empties its widget.
    mLeftPage->SetPage(left);
    mRightPage->SetPage(right);
}

// ---- Widget ----

void Diary::AddedToManager(Fendle::WidgetManager* manager)
{
    if (mAllPagesRequest) {
        // The request works once. It replaces the received pages by all pages in layout order
        // before the book is built, and a later Save would store that full list.
        mAllPagesRequest = false;
        mOpenedPages.clear();
        for (const PagePtr& page : mDiaryPages)
            mOpenedPages.push_back(page->Name());
        for (const PagePtr& page : mStoryPages)
            mOpenedPages.push_back(page->Name());
    }
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    BuildBook();
    RaiseDiaryButton("main_state");
}

void Diary::RemovedFromManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::RemovedFromManager(manager);
    DropSheets();
    // The next showing starts with the Diary mode again. The remembered spread is left alone, so
    // BuildBook can return to the place where the reader stopped.
    mMode = Diary_Diary;
}

void Diary::UpdateF(float hundredths)
{
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    // By now the mouse handler that closed the close-up has returned, so its blocker may be freed.
    mClosedBlocker.reset();
    // Asked anew at every update, so the cursor request ends as soon as neither page widget
    // reports hovering.
    mCursorRequest = -1;
    if ((mLeftPage && mLeftPage->IsHovering()) || (mRightPage && mRightPage->IsHovering()))
        if (GameHost* app = GetGameHost())
            mCursorRequest = app->FindCursor("CURSOR_DIARY_OBJ_OVER");
    if (!mBusy)
        return;
    const float seconds = hundredths * 0.01f;
    bool moving = false;
    for (const DiarySheetPtr& sheet : mSheets) {
        sheet->Step(seconds);
        // The comparison is exact, so a sheet counts as resting only when it stands precisely at
        // one of its two ends.
        if (sheet->Position() != -1.0f && sheet->Position() != 1.0f)
            moving = true;
    }
    UpdateVisibility();
    if (!moving) {
        // Cleared only after all sheets rest; from then on OnCommand accepts mode changes and page
        // numbers again.
        mBusy = false;
        RefillPageWidgets();
    }
}

void Diary::Draw(Fendle::Graphics& graphics)
{
    GameHost* app = GetGameHost();
    if (tesk::gDeveloperMode && app && app->DeveloperInfo()) {
        graphics.SetColor(Ovek::Color(255, 0, 0, 40));
        graphics.FillRect(0, 0, mWidth, mHeight);
        graphics.SetColor(Ovek::Color(255, 0, 0, 80));
        graphics.DrawRect(0, 0, mWidth, mHeight);
        graphics.SetColor(Ovek::Color(255, 0, 0, 66));
        graphics.DrawRect(1, 1, mWidth - 2, mHeight - 2);
        // The red of the frame must not remain set for the scenes drawn next.
        graphics.SetColor(Ovek::kOpaqueWhite);
    }
    const float time = updateTime();
    // The step is capped at a tenth of a second: a time of 25 hundredths gives the sheets 0.1, so
    // a long pause does not make them leap.
    const float seconds = (time > 10.0f ? 10.0f : time) * 0.01f;
    if (mBackScene)
        drawScene(graphics, mBackScene.get());
    for (const DiarySheetPtr& sheet : mSheets)
        sheet->SetFrameSeconds(seconds);
    // Set again so that the sheets' scene is drawn with the same time as the back scene, whatever
    // the first drawing did to it.
    setUpdateTime(time);
    drawScene(graphics, mSheetsGroup.get());
}

void Diary::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics)
{
    // Read before the base call, because Draw runs the scenes with this time and the close-up
    // needs it afterwards.
    const float time = updateTime();
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, graphics);
    // The close-up is drawn after the diary and its child widgets so that it lies over them, on a
    // copy whose translation does not affect the caller's graphics.
    Fendle::Graphics own(graphics);
    own.SetTranslation(mX, mY);
    if (mCloseUpPicture) {
        if (mPhotoSettings)
            mPhotoSettings->DrawEffect(own, mCloseUpPicture.get(), mCloseUpPictureKind, 0.0f);
    } else if (mCloseUpScene) {
        setUpdateTime(time);
        drawScene(own, mCloseUpScene.get());
    }
}

void Diary::MouseDown(int x, int y, int button, int count)
{
    Ovek::SGxWidget<Fendle::Widget>::MouseDown(x, y, button, count);
    // A press with any button that is delivered to the diary itself closes it.
    OnCommand(kDiaryCommands("Close"));
}

// ---- Close-ups ----

void Diary::ShowCloseUp(const nstd::string& path)
{
    mCloseUpScene.reset();
    if (mCloseUpPicture) {
        mCloseUpPicture.reset();
        return;
    }
    // What the file is decides: a path with a scene file beside it (the path and ".xml")
    // names a scene, any other a picture.
    const tesk::vfs::Path sceneFile(path + ".xml");
    // Opening the file serves only as a test that it exists; the scene is read from its path
    // below.
    const bool isScene = !path.empty() && tesk::vfs::Open(sceneFile, kReadFlags) != nullptr;
    if (!isScene) {
        boost::intrusive_ptr<Fendle::Image> picture = path.empty() ? nullptr : Fendle::Image::GetImage(path);
        // A picture that does not load leaves no close-up, and no blocker is put up for it.
        if (!picture)
            return;
        mCloseUpPicture = picture;
        mCloseUpPictureKind = path.find("!Diary") != nstd::string::npos ? 2 : 0;
    } else {
        Ovek::SGxNodePtr scene;
        Ovek::LoadSGxFile(scene, sceneFile, Fendle::ResourceManager::Get());
        if (scene)
            FillTexts(*scene, mStrings.get(), "Diary");
        // (512, 384) is the middle of a 1024 by 768 area, the one that the default book rect fills
        // with a margin of 10 on each side.
        mCloseUpScene = new Ovek::SGxPosition(Vector3(512.0f, 384.0f, 0.0f), scene.get());
    }
    // The blocker covers the whole diary, so a press on it closes the close-up. One that is
    // already in place is used again.
    if (!mBlocker) {
        mBlocker = new DiaryBlocker(this);
        mBlocker->Resize(0, 0, mWidth, mHeight);
        AddWidget(mBlocker.get());
    }
}

void Diary::HideCloseUp()
{
    mCloseUpScene.reset();
    mCloseUpPicture.reset();
    // The diary's own reference keeps the blocker alive while it leaves the widget tree, and
    // moving it away afterwards leaves mBlocker null, so the next close-up makes a new one.
    if (mBlocker && HasWidget(mBlocker.get()))
        RemoveWidget(mBlocker.get());
    // The blocker closes the close-up from its own mouse handler: it is released at the next
    // update, not under its own feet.
    mClosedBlocker = std::move(mBlocker);
}
