// GuiVideoButton: the video gallery's node button, which can show a preview with its scene.
#pragma once

#include "Gui/GuiNodeButton.h"
#include "tesk/_ovek/SGxVecGroup.h"

class GuiVideoButton : public GuiNodeButton {
public:
    explicit GuiVideoButton(Gui_ButtonParent* owner) : GuiNodeButton(owner) {}

    void Draw(Fendle::Graphics& graphics) override;
    Ovek::SGxNodePtr GetScene() const { return Ovek::SGxNodePtr(mScene.get()); }
    // The preview is drawn over the button's scene, in place of the scene alone.
    void SetPreview(Ovek::SGxNode* node);

private:
    boost::intrusive_ptr<Ovek::SGxVecGroup> mPreview;
};
