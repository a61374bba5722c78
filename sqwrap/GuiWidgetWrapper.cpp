// The group widget of GUI prototypes and its script instance.
#include "sqwrap/GuiWidgetWrapper.h"

#include "sqwrap/Function.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/VM.h"
#include "sqwrap/sqwrap_stackcvs.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/GuiNotifyValue.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/GuiWidgetFactory.h"
#include "tesk/core/Vfs.h"

namespace Ovek::Gui {

namespace {

// Content files: read, package entries allowed.
constexpr uint32_t kContentOpenFlags = 20;
// SetText parts: the label, and a back image given as "!img:" + path.
constexpr int kLabelPart = -1;
constexpr int kImagePart = -3;
constexpr const char* kImagePrefix = "!img:";
// Must equal the length of kImagePrefix: SetOwnText cuts off this many characters, so "!img:a.png"
// becomes "a.png".
constexpr size_t kImagePrefixLength = 5;
// Updates come in hundredths of a second; scripts get seconds.
constexpr float kSecondsPerHundredth = 0.01f;
const Color kFillDefault(128, 128, 128, 255);

// A notification's value as a script value: a bool or an int, read through its pointer
// when it holds one; null for anything else.
void PushNotifyValue(HSQUIRRELVM vm, const NotifyValue* value)
{
    // Whatever the tag, exactly one value is pushed, because Notify counts it as one of its three
    // arguments. A pointer tag with a null pointer falls through to null.
    const int tag = value != nullptr ? value->tag : 0;
    if (tag == NotifyValue::kBool)
        sq_pushbool(vm, value->boolValue);
    else if ((tag == NotifyValue::kBoolPointer || tag == NotifyValue::kBoolPointerAlt) && value->boolPointer)
        sq_pushbool(vm, *value->boolPointer);
    else if (tag == NotifyValue::kInt)
        Sqwrap::PushInt(vm, value->intValue);
    else if ((tag == NotifyValue::kIntPointer || tag == NotifyValue::kIntPointerAlt) && value->intPointer)
        Sqwrap::PushInt(vm, *value->intPointer);
    else
        sq_pushnull(vm);
}

bool IsTrue(const Sqwrap::Object& result)
{
    // Squirrel accepts only real bools here: a callback that returns null or the integer 1 counts
    // as not having handled the call.
    return sq_objtobool(&result.Handle()) != SQFalse;
}

} // namespace

// The script comes last so that its constructor finds decoration, label and children in place. The
// label goes straight into mText, without passing through SetText.
WidgetWrapper::WidgetWrapper(Proto& proto) : Fendle::Widget(-1)
{
    ReadDecoration(proto);
    if (!proto.mText.empty())
        mText = proto.mText;
    InitWidgetFromProto(proto, *this);
    AddChildren(proto);
    AttachScript(proto);
}

WidgetWrapper::~WidgetWrapper()
{
    mScriptObject.Release();
}

void WidgetWrapper::ReadDecoration(const Proto& proto)
{
    mBackImage = proto.FindImage("back.image");
    // Without the switch the colour keeps alpha 0, which makes Draw skip the fill; the frame works
    // the same way.
    if (proto.mFillBack == Proto::kOn) {
        mBackColor = kFillDefault;
        proto.FindColor("back.color", mBackColor);
    }
    if (proto.mDrawFrame == Proto::kOn) {
        mFrameColor = kOpaqueWhite;
        proto.FindColor("frame.color", mFrameColor);
    }
    proto.FindColor("text.color", mTextColor);
    // Copied only when the attribute is found, so an absent "back.flags" keeps 255 (stretched)
    // while an explicit 0 centres the image.
    unsigned flags = 0;
    if (proto.FindUnsigned("back.flags", flags))
        mBackFlags = flags;
    if (proto.FindUnsigned("align.flags", flags))
        mAlignFlags = flags;
    mFont = proto.FindFont("Font");
}

void WidgetWrapper::AddChildren(Proto& proto)
{
    for (const ProtoRef& child : proto.mChildren)
        if (boost::intrusive_ptr<Fendle::Widget> widget = Proto::CreateWidget(*child))
            AddWidget(widget.get());
}

void WidgetWrapper::AttachScript(Proto& proto)
{
    nstd::string classPath;
    Sqwrap::VM* vm = Sqwrap::GetScriptVM();
    if (!proto.FindString("class.path", classPath) || classPath.empty() || !vm->IsOpen())
        return;
    // The class path goes into the file name unchanged, dots included: "ui.Menu" asks for
    // "ui.Menu.nut".
    nstd::string file = classPath;
    file += nstd::string(".nut");
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(file.c_str(), kContentOpenFlags);
    Sqwrap::ScriptLock lock;
    Sqwrap::Function scriptClass = vm->FindOrLoadClass(classPath.c_str(), stream.get());
    if (!scriptClass.PushCall())
        return;
    Sqwrap::StackCvs<Fendle::Widget*>::Push(vm->Handle(), this);
    Sqwrap::StackCvs<Props*>::Push(vm->Handle(), &proto);
    // The 2 must match the pushes above. mScriptObject is still null while the script's
    // constructor runs, so a SetText on this widget from there gets the built-in handling, not
    // "onSetText".
    mScriptObject = scriptClass.Call(2);
}

void WidgetWrapper::AddedToManager(Fendle::WidgetManager* manager)
{
    Fendle::Widget::AddedToManager(manager);
    Resize(mX, mY, mWidth, mHeight);
}

void WidgetWrapper::UpdateF(float hundredths)
{
    Fendle::Widget::UpdateF(hundredths);
    // A hidden group still gets the base update, but its script hears nothing, so time summed up
    // in "onUpdate" leaves out hidden periods.
    if (!mVisible || mScriptObject.IsNull())
        return;
    Sqwrap::Function callback(mScriptObject.FindPath("onUpdate"));
    if (!callback.PushCall())
        return;
    Sqwrap::PushFloat(mScriptObject.GetVM(), hundredths * kSecondsPerHundredth);
    callback.Call(1);
}

void WidgetWrapper::MouseDown(int x, int y, int button, int count)
{
    if (mScriptObject.IsNull())
        return;
    Sqwrap::Function callback(mScriptObject.FindPath("onMouseDown"));
    Sqwrap::CallWith4(callback, x, y, button, count);
}

// The script is asked first, and only a true from it ends the command here; with no script, no
// "onCommand" or another result, the base class decides.
bool WidgetWrapper::Command(const char* text, Fendle::Widget* sender)
{
    if (!mScriptObject.IsNull()) {
        Sqwrap::Function callback(mScriptObject.FindPath("onCommand"));
        if (callback.PushCall()) {
            HSQUIRRELVM vm = mScriptObject.GetVM();
            sq_pushstring(vm, text, -1);
            Sqwrap::StackCvs<Fendle::Widget*>::Push(vm, sender);
            if (IsTrue(callback.Call(2)))
                return true;
        }
    }
    return Fendle::Widget::Command(text, sender);
}

// The notifications of child controls (a check box telling its new state) end at their
// group: its script hears them as "onNotify" (kind, value, sender); they never rise to the
// widget manager, for which a notification is a programming error.
bool WidgetWrapper::Notify(Fendle::Widget* sender, int kind, int, void* data)
{
    if (mScriptObject.IsNull())
        return false;
    Sqwrap::Function callback(mScriptObject.FindPath("onNotify"));
    if (!callback.PushCall())
        return false;
    HSQUIRRELVM vm = mScriptObject.GetVM();
    Sqwrap::PushInt(vm, kind);
    // The data is read as a NotifyValue whatever the kind, so a sender must pass one or null.
    PushNotifyValue(vm, static_cast<const NotifyValue*>(data));
    Sqwrap::StackCvs<Fendle::Widget*>::Push(vm, sender);
    return IsTrue(callback.Call(3));
}

bool WidgetWrapper::SetText(const nstd::string& text, int part)
{
    // When "onSetText" returns true the built-in handling is skipped, so the script has to store
    // or show the text itself.
    if (!mScriptObject.IsNull()) {
        Sqwrap::Function callback(mScriptObject.FindPath("onSetText"));
        if (callback.PushCall()) {
            HSQUIRRELVM vm = mScriptObject.GetVM();
            Sqwrap::PushString(vm, text);
            Sqwrap::PushInt(vm, part);
            if (IsTrue(callback.Call(2)))
                return true;
        }
    }
    return SetOwnText(text, part);
}

bool WidgetWrapper::SetOwnText(const nstd::string& text, int part)
{
    if (part == kLabelPart) {
        mText = text;
        return true;
    }
    // The image part without the prefix is refused like an unknown part, with nothing changed. The
    // bare prefix gives an empty path, which removes the image.
    if (part == kImagePart && text.StartsWith(kImagePrefix)) {
        ShowImage(text.SubString(kImagePrefixLength));
        return true;
    }
    return false;
}

void WidgetWrapper::ShowImage(const nstd::string& path)
{
    mBackImage = nullptr;
    if (!path.empty())
        mBackImage = Fendle::Image::GetImage(path);
    // The image's size is taken only while both dimensions are still -1; a widget with either one
    // set keeps its size when the image changes.
    if (mBackImage && mWidth == -1 && mHeight == -1)
        Resize(mX, mY, mBackImage->GetWidth(), mBackImage->GetHeight());
}

void WidgetWrapper::Draw(Fendle::Graphics& graphics)
{
    // Tints every layer below, from back to front: fill, frame, image, label. A later layer covers
    // the earlier ones, so the order matters.
    const Color base = GetColorOr(0, kOpaqueWhite);
    if (mBackColor.a > 0) {
        graphics.SetColor(base * mBackColor);
        graphics.FillRect(0, 0, mWidth, mHeight);
    }
    if (mFrameColor.a > 0) {
        graphics.SetColor(base * mFrameColor);
        graphics.DrawRect(1, 1, mWidth - 2, mHeight - 2);
    }
    if (mBackImage) {
        graphics.SetColor(base);
        // Centring halves the space left over: a 64 wide image in a 100 wide widget starts at x
        // 18, a 120 wide one at -10.
        if (mBackFlags != 0)
            graphics.DrawImageInRect(mBackImage.get(), 0, 0, mWidth, mHeight);
        else
            graphics.DrawImage(mBackImage.get(), (mWidth - mBackImage->GetWidth()) / 2,
                               (mHeight - mBackImage->GetHeight()) / 2);
    }
    if (!mText.empty() && mTextColor.a >= 1) {
        graphics.SetFont(mFont.get());
        DrawLabel(graphics, mText, base * mTextColor, int(mAlignFlags));
    }
}

} // namespace Ovek::Gui
