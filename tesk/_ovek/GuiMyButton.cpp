// The prototype push button: its looks from the prototype and its click as a command.
#include "tesk/_ovek/GuiMyButton.h"

#include "tesk/_ovek/GuiWidgetFactory.h"
#include "tesk/core/TeskCommon.h"

namespace Ovek::Gui {

namespace {

// Builds a push button from a prototype and turns its clicks into commands for its parent. The
// button is its own listener, so a click comes back to ButtonDepress, which looks up the command
// in mProto. The normal image, set at construction or through SetText, can also size the button.
constexpr int kImagePart = -3;
constexpr const char* kImagePrefix = "!img:";
constexpr size_t kImagePrefixLength = 5;

} // namespace

MyButton::MyButton(Proto& proto) : Fendle::ButtonWidget(0, this), mProto(&proto)
{
    InitWidgetFromProto(proto, *this);
    mId = proto.mIndex;
    mIdText = IntToString(mId);
    if (!proto.mText.empty()) {
        mLabel = proto.mText;
        SetFont(proto.FindFont("Font").get());
    }
    proto.FindColor("grey.color", mDisabledColor);
    proto.FindColor("over.color", mOverColor);
    mNormalImage = proto.FindImage("norm.image");
    mOverImage = proto.FindImage("over.image");
    mDownImage = proto.FindImage("down.image");
    mDisabledImage = proto.FindImage("grey.image");
    mGlowImage = proto.FindImage("glow.image");
    TakeImageSize();
}

void MyButton::TakeImageSize()
{
    // Both dimensions must still be -1; a button with either one set keeps its size.
    if (mNormalImage && mWidth == -1 && mHeight == -1)
        Resize(mX, mY, mNormalImage->GetWidth(), mNormalImage->GetHeight());
}

bool MyButton::SetText(const nstd::string& text, int part)
{
    if (part != kImagePart)
        return false;
    const nstd::string path = text.StartsWith(kImagePrefix) ? text.SubString(kImagePrefixLength) : text;
    // An empty path, also from a bare "!img:", leaves no normal image.
    mNormalImage = nullptr;
    if (!path.empty())
        mNormalImage = Fendle::Image::GetImage(path);
    TakeImageSize();
    return true;
}

void MyButton::ButtonDepress(int)
{
    if (mParent == nullptr)
        return;
    nstd::string command;
    // With "go" and id 7 the parent hears "go 7"; a negative id is appended too, but silences the
    // fallback.
    if (mProto->FindString("command.text", command)) {
        command += nstd::string(" ");
        command += mIdText;
        mParent->Command(command.c_str(), this);
    } else if (mId >= 0) {
        mParent->Command("ButtonDepress", this);
    }
}

} // namespace Ovek::Gui
