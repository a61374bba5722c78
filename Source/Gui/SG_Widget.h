// SG_Widget: the full-screen host of the strategy guide and the extras book: a page widget
// made from a scripted GUI layout, a close button on top, and the page the player last
// looked at, kept in the profile.
#pragma once

#include "Gui/CommonButtons.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/GuiParents.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/core/Path.h"

class SG_Widget : public Fendle::Widget, public Gui_ButtonParent {
public:
    // The page view inside a layout: it understands "GotoPage:%d" and tells "Page:%d".
    static constexpr int kPageViewId = 12;
    static constexpr const char* kCloseId = kCommonButtonIds("sg_close");

    struct PageState {
        nstd::string guidePath;
        Ovek::Gui::ProtoRef prototype;
        boost::intrusive_ptr<Fendle::Widget> pageWidget;
        int pageNumber = 0;
    };

    // The path is not used: each Load brings its layout.
    explicit SG_Widget(const tesk::vfs::Path& path);
    ~SG_Widget() override;

    // Shows the layout's page widget at the profile's page; false when the layout gives no
    // widget (only the close button shows then).
    bool Load(const tesk::vfs::Path& layout, Gui_MenuParent* owner);

    void Draw(Fendle::Graphics& graphics) override;
    bool Command(const char* text, Fendle::Widget* sender) override;
    void OnButton(const nstd::string& id) override;

    const PageState& State() const { return mPageState; }
    GuiNodeButton* CloseButton() const { return mCloseButton.get(); }

private:
    PageState mPageState;
    Gui_MenuParent* mOwner = nullptr;
    boost::intrusive_ptr<GuiNodeButton> mCloseButton;
};
