// "Gui": "WidgetContainer", "Widget" and "Props" as scripts see them. Widgets reach scripts
// borrowed through handles that turn into script errors once the widget is destroyed;
// property sets hold a counted reference while a script holds them.
#include "sqwrap/GuiScriptApi.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/GuiGroupFactory.h"
#include "sqwrap/ScriptNames.h"
#include "sqwrap/WidgetHandles.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/GuiProps.h"
#include "tesk/core/TRect.h"

#include <cstdio>
#include <string>

namespace Sqwrap {

using Ovek::Gui::GroupFactory;

namespace {

using Fendle::Widget;
using Fendle::WidgetContainer;
using Ovek::Gui::Props;

// Used for "setText" without the part argument.
constexpr int kWholeText = -1;

void* ResolveContainer(void* handle) { return ResolveWidgetHandle(handle); }
void* ResolveWidget(void* handle) { return static_cast<Widget*>(ResolveWidgetHandle(handle)); }
bool PushContainer(HSQUIRRELVM vm, WidgetContainer* container)
{
    return PushWidgetHandle(vm, container, TypeHeadOf<WidgetContainer>());
}
bool PushWidget(HSQUIRRELVM vm, Widget* widget)
{
    return PushWidgetHandle(vm, widget, TypeHeadOf<Widget>());
}

// The container's widgets in the order FindWidget looks through them (each child, then its
// own), counting those looked at.
Widget* FindCounted(WidgetContainer& container, int id, SQInteger& looked)
{
    for (Widget& child : container.mChildren) {
        ++looked;
        if (child.mId == id)
            return &child;
        if (Widget* found = FindCounted(child, id, looked))
            return found;
    }
    return nullptr;
}
// The widgets looked through, and the children a reordering walks, are charged to the script,
// a widget an element.
// An id no widget of the container has is told once at the script's line; the script gets null.
Widget* Child(WidgetContainer* self, int id)
{
    SQInteger looked = 0;
    Widget* found = FindCounted(*self, id, looked);
    ChargeRunningScript(looked * SQ_WORK_ELEMENTS_PER_TICK);
    if (found == nullptr)
        TellScriptNameNamesNothing("widget id", std::to_string(id), "among the widgets of the container");
    return found;
}
// Moving a child walks the list of children for it and relinks it: pointers compared and moved,
// at the rate of values moved.
void MoveFront(WidgetContainer* self, Widget* child)
{
    if (child == nullptr)
        return;
    ChargeRunningScript(SQInteger(self->mChildren.Size()) / SQ_WORK_MOVED_ELEMENTS_PER_TICK);
    self->BringToFront(child);
}
void MoveBack(WidgetContainer* self, Widget* child)
{
    if (child == nullptr)
        return;
    ChargeRunningScript(SQInteger(self->mChildren.Size()) / SQ_WORK_MOVED_ELEMENTS_PER_TICK);
    self->BringToBack(child);
}
bool OnCommand(WidgetContainer* self, nstd::string text, Widget* sender)
{
    return self->WidgetContainer::Command(text.c_str(), sender);
}
void ResizeFour(Widget* self, int x, int y, int width, int height) { self->Resize(x, y, width, height); }
void ResizeRect(Widget* self, Fendle::TRect<int> rect) { self->ResizeRect(rect); }
// A widget keeps its own copy of the text a script gives it, outside the script machine's
// memory, and draws it at every frame: a longer text is a script error. No label or image
// path comes near it.
constexpr size_t kMaxWidgetTextBytes = 64u << 10;
static_assert(kMaxWidgetTextBytes == 65536, "the refusal names the bound");
constexpr const char* kTextTooLong = "setText: a widget's text holds at most 65536 bytes";

OrScriptError<bool> SetTextPart(Widget* self, nstd::string text, int which)
{
    if (text.size() > kMaxWidgetTextBytes)
        return {false, kTextTooLong};
    return {self->SetText(text, which)};
}
OrScriptError<bool> SetWholeText(Widget* self, nstd::string text) { return SetTextPart(self, text, kWholeText); }

// (receiver, index, colour): an index past the widget's colour table is a script error, so
// that no script can grow the table without bound.
SQInteger SetColor(HSQUIRRELVM vm)
{
    int index = 0;
    Ovek::Color colour;
    if (sq_gettop(vm) != 3 || !GetInt(vm, 2, &index) || !GetNativeCopy<Ovek::Color>(vm, 3, &colour))
        return sq_throwerror(vm, "setColor(index, colour) takes an integer and a Color");
    if (!GetNative<Widget>(vm, 1, nullptr))
        return sq_throwerror(vm, "setColor needs a Widget");
    Widget* self = nullptr;
    if (!GetNative<Widget>(vm, 1, &self))
        return -1;  // its widget is gone: the error is raised
    if (self == nullptr)
        return sq_throwerror(vm, kNoNativeObject);
    if (index < 0 || index >= Widget::kMaxColors) {
        char text[96];
        std::snprintf(text, sizeof text, "setColor: colour index %d is outside 0..%d", index, Widget::kMaxColors - 1);
        return sq_throwerror(vm, text);
    }
    self->SetColor(index, colour);
    return 0;
}

SQInteger ReleaseProps(SQUserPointer pointer, SQInteger)
{
    intrusive_ptr_release(static_cast<Props*>(pointer));
    return 1;
}

bool PushProps(HSQUIRRELVM vm, Props* props)
{
    if (props == nullptr) {
        sq_pushnull(vm);
        return true;
    }
    if (!PushInstance(vm, props, TypeHeadOf<Props>()))
        return false;
    intrusive_ptr_add_ref(props);
    sq_setreleasehook(vm, -1, &ReleaseProps);
    return true;
}

// (receiver, name): the text of the property, or null.
SQInteger FindProperty(HSQUIRRELVM vm)
{
    Props* props = nullptr;
    const char* name = nullptr;
    nstd::string text;
    if (sq_gettop(vm) >= 2 && GetNative<Props>(vm, 1, &props) && props != nullptr &&
        GetTextNotCopied(vm, 2, &name) && props->FindString(name, text)) {
        PushString(vm, text);
    } else {
        sq_pushnull(vm);
    }
    return 1;
}

// The rectangle fields, written directly.
template <class Def>
void AddRectangleMembers(Def& def)
{
    def.Member("mX", &WidgetContainer::mX)
        .Member("mY", &WidgetContainer::mY)
        .Member("mWidth", &WidgetContainer::mWidth)
        .Member("mHeight", &WidgetContainer::mHeight);
}

void RegisterContainer(const Object& gui)
{
    ClassDef<WidgetContainer> container(gui, "WidgetContainer", HandleObject{&ResolveContainer});
    TypeAdapter<WidgetContainer>::push = &PushContainer;
    AddRectangleMembers(container);
    container.Function("child", &Child)
        .Function("moveFront", &MoveFront)
        .Function("moveBack", &MoveBack)
        .Function("onCommand", &OnCommand);
    container.Commit();
}

void RegisterWidget(const Object& gui)
{
    ClassDef<Widget, WidgetContainer> widget(gui, "Widget", HandleObject{&ResolveWidget});
    TypeAdapter<Widget>::push = &PushWidget;
    widget.Member("mDisabled", &Widget::mDisabled)
        .Member("mId", &Widget::mId)
        .Member("mVisible", &Widget::mVisible)
        .Member("mParent", &Widget::mParent, true);
    AddRectangleMembers(widget);
    widget.Method("move", &Widget::Move)
        .Raw("setColor", &SetColor)
        .Overload("resize", NewReceiverFunInvoker(&ResizeFour))
        .Overload("resize", NewReceiverFunInvoker(&ResizeRect))
        .Overload("setText", NewReceiverFunInvoker(&SetWholeText))
        .Overload("setText", NewReceiverFunInvoker(&SetTextPart));
    widget.Commit();
}

void RegisterProps(const Object& gui)
{
    ClassDef<Props> props(gui, "Props", NoNativeObject{});
    TypeAdapter<Props>::push = &PushProps;
    props.Raw("find", &FindProperty);
    props.Commit();
}

} // namespace

void RegisterGuiScriptApi(const Object& guiTable)
{
    InstallWidgetHandles();
    GroupFactory::Linked();
    RegisterContainer(guiTable);
    RegisterWidget(guiTable);
    RegisterProps(guiTable);
}

} // namespace Sqwrap
