// HelpWidget: the help screen of a level: its help scene over the whole screen until the
// next mouse release, which answers "help_ok" to the heads-up display.
#pragma once

#include "Gui/GuiParents.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/Path.h"

class HelpWidget : public Ovek::SGxWidget<Fendle::Widget> {
public:
    // The text of a scene text whose id the common strings lack.
    static constexpr const char* kMissingText = "Can't find in Common.str.xml";

    // A missing or broken scene file leaves the screen empty; it still closes on a click.
    HelpWidget(const tesk::vfs::Path& scenePath, Gui_MenuParent* owner);

    void Draw(Fendle::Graphics& graphics) override;
    void MouseUp(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseUp;

    Ovek::SGxNode* Scene() const { return mScene.get(); }

private:
    Gui_MenuParent* mOwner;
    Ovek::SGxNodePtr mScene;
};
