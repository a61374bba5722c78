// Video buttons with previews and virtual buttons.
#include "Gui/DeveloperView.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/GuiVideoButton.h"
#include "Gui/VirtualButton.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"

// Draws two kinds of button: a video button that can show an extra node over its scene, and a
// rectangle that plays a state as the mouse enters, leaves, presses and releases. SetPreview
// groups the scene with the given node and does nothing until there is a scene; Draw then shows
// that group in place of the bare scene. A virtual button gets its size and states in Load, holds
// the mouse from press to release, and gives its command to its owner on the release.
void GuiVideoButton::SetPreview(Ovek::SGxNode* node)
{
    if (!node || !mScene)
        return;
    boost::intrusive_ptr<Ovek::SGxVecGroup> group(new Ovek::SGxVecGroup);
    group->addChild(mScene.get());
    group->addChild(node);
    mPreview = group;
}

void GuiVideoButton::Draw(Fendle::Graphics& graphics)
{
    Fendle::Widget::Draw(graphics);
    if (graphics.GetClipRect().mWidth <= 0)
        return;
    // The preview group already holds the scene, so drawing both would draw the scene twice.
    if (mPreview)
        drawScene(graphics, mPreview.get());
    else if (mScene)
        drawScene(graphics, mScene.get());
    DrawDeveloperOverlay(graphics);
}

VirtualButton::VirtualButton(const nstd::string& name, const nstd::string& command, VirtualButtonParent* owner)
    : mOwner(owner), mName(name), mCommand(command)
{
}

void VirtualButton::Load(VFS::IOArchive& archive)
{
    Fendle::TRect<int> centred(100, 100, 100, 100);
    // Whatever a failed read left in the rectangle is replaced: centre 100, 100 with a size of 100
    // by 100, so the corner lies at 50, 50.
    if (!VFS::TryReadRectAttr(archive, "rect", centred))
        centred = Fendle::TRect<int>(100, 100, 100, 100);
    const Fendle::TRect<int> rect = CentredRectToTopLeft(centred);
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    LoadStates(archive);
}

void VirtualButton::UpdateF(float hundredths)
{
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    UpdateSounds(hundredths * 0.01f);
}

bool VirtualButton::IsPointVisible(int, int)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    // A disabled button lets the mouse through only when the property is true; without properties
    // it stays under the mouse.
    return !(mDisabled && props && props->GetBool("ThisIsQuarn", false));
}

void VirtualButton::MouseEnter()
{
    Fendle::Widget::MouseEnter();
    PlayState("MouseEnter");
}

void VirtualButton::MouseLeave()
{
    Fendle::Widget::MouseLeave();
    PlayState("MouseLeave");
}

void VirtualButton::MouseDown(int x, int y, int button, int count)
{
    // The release comes back here wherever the pointer is then.
    TakeMouseCapture();
    Fendle::Widget::MouseDown(x, y, button, count);
    PlayState("MouseDown");
}

void VirtualButton::MouseUp(int x, int y, int button, int count)
{
    DropMouseCapture();
    Fendle::Widget::MouseUp(x, y, button, count);
    PlayState("MouseUp");
    // The owner comes last, so nothing here touches the button after the owner's reaction. The
    // position is not tested: a release outside the rectangle sends the command too.
    if (mOwner)
        mOwner->OnVirtualButton(mCommand);
}

void VirtualButton::Draw(Fendle::Graphics& graphics)
{
    Fendle::Widget::Draw(graphics);
    if (GetHideObjectsMode() != 1)
        return;
    Ovek::Color yellow(0xFFFFFF00u);
    yellow.a = 190;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (Fendle::Font* font = resources ? resources->GetFontIfLoaded("FONT_DEVELOP_TEXT_12") : nullptr) {
        Fendle::Font* previous = graphics.GetFont();
        graphics.SetFont(font);
        graphics.SetColor(yellow);
        // Half of each height gives the top of the text: a button 40 high and a font 12 high start
        // it at 14.
        graphics.DrawStringAligned(Fendle::TRect<int>(0, mHeight / 2 - font->mHeight / 2, mWidth, mHeight),
                                   mName.c_str(), -1, 0);
        graphics.SetFont(previous);
    }
    graphics.SetColor(yellow);
    graphics.DrawRect(0, 0, mWidth, mHeight);
    if (mIsOver) {
        yellow.a = 100;
        graphics.SetColor(yellow);
        graphics.FillRect(0, 0, mWidth, mHeight);
    }
    graphics.SetColor(Ovek::kOpaqueWhite);
}
