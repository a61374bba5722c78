// Diary: the in-game book in four books (the diary pages received in play, the story pages,
// the task list and the photo album) shown as a two-page spread of turning sheets, with tabs
// to switch books, close-ups of what its pages show, and the received pages kept in the
// player's profile.
#pragma once

#include "Events/GameEventRecords.h"
#include "Game/Diary/DiaryPage.h"
#include "Game/Diary/DiarySheet.h"
#include "Gui/BaseAnimaSoundable.h"
#include "Gui/VirtualButton.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/TRect.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>

class NewTaskList;
class StringTable;
struct PhotoSettings;
namespace Fendle {
class Image;
}
namespace Ovek {
class SGxVecGroup;
}

enum DiaryMode : int { Diary_Diary = 0, Diary_Story = 1, Diary_Tasks = 2, Diary_PhotoAlbum = 3 };

// The name of a book ("Diary", "Story", "Tasks", "PhotoAlbum"); empty for other values.
const char* DiaryModeName(int mode);

// Lies over the diary while a close-up is open; any press closes the close-up.
class DiaryBlocker : public Fendle::Widget {
public:
    explicit DiaryBlocker(DiaryInterface* listener) : mListener(listener) {}
    void MouseDown(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseDown;

private:
    DiaryInterface* mListener;
};

class Diary : public Ovek::SGxWidget<Fendle::Widget>,
              public Ovek::Subscriber<GameEvent_setDiaryState>,
              public DiaryInterface,
              public VirtualButtonParent {
public:
    static constexpr const char* kFolder = "locations/!Diary/";
    static constexpr const char* kStringsPath = "strings/Diary.str.xml";
    static constexpr const char* kStoryPrefix = "_story.";
    static constexpr float kSheetDelay = 0.1f;

    // Both may be null: the Tasks and PhotoAlbum books are then empty.
    Diary(PhotoSettings* photoSettings, NewTaskList* taskList);
    ~Diary() override;

    // Reads "Diary.xml" of the folder (with a trailing separator).
    void LoadLayout(const nstd::string& folder);
    // The opened pages from the profile, their animation states onto the diary pages.
    void LoadPageStates();
    // The opened pages and their animation states into the profile.
    void Save();

    void OnEvent(GameEvent_setDiaryState& payload) override { OnSetDiaryState(payload); }
    void OnSetDiaryState(const GameEvent_setDiaryState& payload);
    void OnCommand(const nstd::string& command);
    void OnVirtualButton(const nstd::string& command) override { OnCommand(command); }
    void ShowCloseUp(const nstd::string& path) override;
    void HideCloseUp() override;
    // Developer: every diary and story page is opened at the next showing.
    void RequestAllPages() { mAllPagesRequest = true; }
    // The mode becomes Diary, the in-game board shows the diary, and the spread holding the
    // page is shown.
    void OpenAtPage(const nstd::string& pageName);
    // How the diary asks its owner (the in-game board) to show it.
    void SetShowRequest(std::function<void()> request) { mShowRequest = std::move(request); }

    // Fills the sheets for the current mode.
    void BuildBook();
    void AddSheets(const tesk::vector<PagePtr>& pages);
    void LayoutPages();
    void JumpTo(int spread);
    void TurnTo(int spread);

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void RemovedFromManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics) override;
    void MouseDown(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseDown;

    // ---- State read by the in-game board and tests ----
    int GetCursorRequest() const { return mCursorRequest; }
    int Mode() const { return mMode; }
    bool IsBusy() const { return mBusy; }
    int CurrentSpread() const { return mCurrentSpread; }
    int RememberedSpread() const { return mRememberedSpread; }
    const tesk::vector<nstd::string>& OpenedPages() const { return mOpenedPages; }
    const tesk::vector<PagePtr>& DiaryPages() const { return mDiaryPages; }
    const tesk::vector<PagePtr>& StoryPages() const { return mStoryPages; }
    const tesk::vector<DiarySheetPtr>& Sheets() const { return mSheets; }
    const tesk::vector<boost::intrusive_ptr<VirtualButton>>& Tabs() const { return mTabs; }
    const tesk::vector<Fendle::TRect<int>>& ThumbSlots() const { return mThumbSlots; }
    PageWidget* LeftPageWidget() const { return mLeftPage.get(); }
    PageWidget* RightPageWidget() const { return mRightPage.get(); }
    const Fendle::TRect<int>& BookRect() const { return mBookRect; }
    Fendle::Widget& BackArea() { return mBackArea; }
    Fendle::Image* CloseUpPicture() const { return mCloseUpPicture.get(); }
    int CloseUpPictureKind() const { return mCloseUpPictureKind; }
    Ovek::SGxNode* CloseUpScene() const { return mCloseUpScene.get(); }
    DiaryBlocker* Blocker() const { return mBlocker.get(); }
    StringTable* Strings() const { return mStrings.get(); }

private:
    void ReadPages(VFS::IOArchive& ar, const nstd::string& folder, const char* prefix, tesk::vector<PagePtr>& pages);
    void ReadPagesElement(VFS::IOArchive& ar, const nstd::string& folder);
    Ovek::SGxNodePtr LoadScene(const nstd::string& folder, const nstd::string& name, const char* label) const;
    void AddPanelIfMissing(Fendle::Widget* widget);
    void SwitchMode(int mode);
    void DropSheets();
    void RefillPageWidgets();
    void UpdateVisibility();
    bool IsOpened(const nstd::string& name) const;
    tesk::vector<PagePtr> PagesOfMode();

    NewTaskList* mTaskList;
    PhotoSettings* mPhotoSettings;
    tesk::vector<PagePtr> mDiaryPages;
    tesk::vector<PagePtr> mStoryPages;
    tesk::vector<nstd::string> mOpenedPages;
    tesk::vector<Fendle::TRect<int>> mThumbSlots;
    int mMode = Diary_Diary;
    tesk::vector<DiarySheetPtr> mSheets;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mSheetsGroup;
    int mCurrentSpread = -1;
    int mRememberedSpread = -1;
    bool mBusy = false;
    boost::intrusive_ptr<PageWidget> mLeftPage;
    boost::intrusive_ptr<PageWidget> mRightPage;
    Fendle::Widget mBackArea;
    tesk::vector<boost::intrusive_ptr<VirtualButton>> mTabs;
    Ovek::SGxNodePtr mBackScene;
    Ovek::SGxNodePtr mCentreBackground;
    Ovek::SGxNodePtr mEndBackground;
    Fendle::TRect<int> mBookRect;
    int mLeftOffset = 0;
    int mRightOffset = 0;
    float mSheetDelay = kSheetDelay;
    AnimaSoundSet mLeafStates;
    boost::intrusive_ptr<StringTable> mStrings;
    boost::intrusive_ptr<Fendle::Image> mCloseUpPicture;
    int mCloseUpPictureKind = 0;
    Ovek::SGxNodePtr mCloseUpScene;
    boost::intrusive_ptr<DiaryBlocker> mBlocker;
    boost::intrusive_ptr<DiaryBlocker> mClosedBlocker;
    int mCursorRequest = -1;
    bool mAllPagesRequest = false;
    std::function<void()> mShowRequest;
};
