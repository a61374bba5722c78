// GuiVideoChoose: the main menu's video gallery: one preview button per cut-scene the player
// has seen, page by page; the pages slide in and out, and a preview plays its cut-scene.
#pragma once

#include "Gui/GuiVideoButton.h"
#include "Gui/GuiWidget.h"

class GuiVideoChoose : public GuiWidget {
public:
    static constexpr const char* kPreviewFolder = "pxs/previews/";
    static constexpr float kDefaultSlidePeriod = 1.8f;
    // A preview plays its cut-scene with the skip object after this many seconds.
    static constexpr float kTimeToSkip = 10.0f;

    // The layout's own buttons ("video_back" goes to the owner); the video buttons' ids are
    // the videos they show.
    static constexpr tesk::Words kButtonIds{"button id", "video_prev, video_next, video_back"};

    explicit GuiVideoChoose(Gui_MenuParent* owner);
    ~GuiVideoChoose() override;

    void UpdateF(float hundredths) override;
    bool ReadCustom(VFS::IOArchive& archive) override;
    void OnButton(const nstd::string& id) override;

    void FillPages(bool forward);
    void NextPage();
    void PrevPage();
    void SetPreview(GuiVideoButton& button, const nstd::string& name);

    unsigned CurrentPage() const { return mCurrentPage; }
    unsigned PageCount() const { return mPageCount; }
    bool IsSliding() const { return mSlidingBack || mSlidingForward; }
    const tesk::vector<boost::intrusive_ptr<GuiVideoButton>>& FirstSet() const { return mFirstSet; }
    const tesk::vector<boost::intrusive_ptr<GuiVideoButton>>& SecondSet() const { return mSecondSet; }
    const tesk::vector<nstd::string>& Videos() const { return mVideos; }
    float SlidePeriod() const { return mSlidePeriod; }

private:
    void FillSet(tesk::vector<boost::intrusive_ptr<GuiVideoButton>>& set, int page, int offset);
    void SlideStep(float seconds);
    bool IsVideoButton(const nstd::string& id) const;
    void EnablePageButtons();
    static constexpr const char* kNextButton = kButtonIds("video_next");
    static constexpr const char* kPreviousButton = kButtonIds("video_prev");

    tesk::vector<boost::intrusive_ptr<GuiVideoButton>> mFirstSet;
    tesk::vector<boost::intrusive_ptr<GuiVideoButton>> mSecondSet;
    tesk::vector<int> mBaseX;
    float mSlideTime = 0.0f;
    float mSlidePeriod = kDefaultSlidePeriod;
    unsigned mCurrentPage = 1;
    unsigned mPageCount = 0;
    tesk::vector<nstd::string> mVideos;
    bool mSlidingBack = false;
    bool mSlidingForward = false;
};
