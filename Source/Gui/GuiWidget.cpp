// Layout-driven dialogs and menus: reading the layout, child dialogs, answers to the owner.
#include "Gui/GuiWidget.h"

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/Screen.h"
#include "Gui/CheckBoxButton.h"
#include "Gui/FillingButton.h"
#include "Gui/LayoutPath.h"
#include "Gui/SliderButton.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/core/Debug.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

namespace {

constexpr uint32_t kReadFlags = 20;
const char kCommonStrings[] = "STR_COMMON";

// The kinds of button a layout's "type" makes; any other is a plain button.
constexpr tesk::Words kButtonTypes{"button type", "check_box, radio_box, slider, filling_button"};

boost::intrusive_ptr<GuiNodeButton> MakeButton(const nstd::string& type, GuiWidget& widget)
{
    if (type == kButtonTypes("check_box") || type == kButtonTypes("radio_box")) {
        boost::intrusive_ptr<CheckBoxButton> box(new CheckBoxButton(&widget, &widget));
        box->SetRadio(type == kButtonTypes("radio_box"));
        return box;
    }
    if (type == kButtonTypes("slider"))
        return new SliderButton(&widget, &widget);
    if (type == kButtonTypes("filling_button"))
        return new FillingButton(&widget);
    return new GuiNodeButton(&widget);
}

} // namespace

GuiWidget::GuiWidget(Gui_MenuParent* owner) : mOwner(owner)
{
    mId = -1;
    Resize(0, 0, kScreenWidth, kScreenHeight);
}

GuiWidget::~GuiWidget()
{
    RemoveAllWidgets(false, false);
    mScene.reset();
    mChild.reset();
    mMessages.clear();
    mButtons.clear();
}

void GuiWidget::Load(const tesk::vfs::Path& path, const tesk::Words& buttonIds)
{
    // Every layout a screen asks for ships with the game: one that is not there, or holds
    // no widget, is told (one that does not parse has been told by its reader).
    std::shared_ptr<std::istream> stream = OpenContentTelling(path, kReadFlags, "layout");
    if (!stream)
        return;
    // Every name the layout gives is looked up once it is built, and each that names nothing
    // is told with the file, the line of its element and the name.
    LayoutNames names;
    VFS::LoaderXml archive(*stream, path);
    const bool widget = archive.enterSection("Widget");
    if (!widget && !archive.Told())
        ReportContentErrorIn(path.Text(), "the layout has no Widget element");
    if (widget) {
        VFS::TryReadBoolAttr(archive, "swap_widgets", mSwapWidgets);
        tesk::vfs::Path scenePath;
        if (ReadLayoutScene(archive, "back", scenePath) && !mScene) {
            mScene = LoadLayoutScene(scenePath);
            Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
            StringTable* table = resources ? resources->GetStringTable(kCommonStrings) : nullptr;
            if (mScene && table) {
                SGxTextSTVisitor translate(table, kCommonStrings);
                mScene->accept(translate);
            }
        }
        for (;;) {
            const bool entered = archive.enterNextSection();
            // An element neither these nor the screen's own reader take is told when the layout
            // is left, and the layout reads on.
            if (entered && archive.isTag("Button"))
                ReadButton(archive, buttonIds);
            else if (entered && archive.isTag("Message"))
                ReadMessage(archive);
            else if (entered)
                ReadCustom(archive);
            archive.leaveSection();
            if (!entered)
                break;
        }
    }
    archive.leaveSection();
    names.Resolve();
}

void GuiWidget::ReadButton(VFS::IOArchive& archive, const tesk::Words& ids)
{
    nstd::string id, type;
    VFS::ReadWordAttr(archive, "id", ids, id);
    if (id.empty())
        return;
    VFS::ReadWordAttr(archive, "type", kButtonTypes, type);
    boost::intrusive_ptr<GuiNodeButton> button = MakeButton(type, *this);
    button->Load(archive);
    mButtons.push_back(button);
    AddWidget(button.get());
}

void GuiWidget::ReadMessage(VFS::IOArchive& archive)
{
    nstd::string key, fontId;
    // A message's id names it for its author alone: nothing looks it up.
    archive.PassOverAttribute("id");
    VFS::ReadNameAttr(archive, "text", tesk::names::kStringId, key, kCommonStrings);
    Fendle::TPoint<int> at;
    VFS::TryReadPointAttr(archive, "text_pos", at);
    VFS::ReadNameAttr(archive, "font_id", tesk::names::kFont, fontId);
    Fendle::TRect<int> rgba(255, 255, 255, 255);
    VFS::TryReadRectAttr(archive, "color", rgba);
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    // Without the table the key itself shows, as everywhere in the engine.
    StringTable* table = resources ? resources->GetStringTable(kCommonStrings) : nullptr;
    const nstd::string text = table ? table->Get(key) : key;
    if (text.empty())
        return;
    boost::intrusive_ptr<InfoTextWindow> message(new InfoTextWindow);
    message->Init(text, kBoxIds("GUI"), fontId, Ovek::Color(rgba.mX, rgba.mY, rgba.mWidth, rgba.mHeight), 0.0f, 2);
    message->SetCenter(at);
    mMessages.push_back(message);
}

bool GuiWidget::ReadCustom(VFS::IOArchive&) { return true; }

void GuiWidget::HideButtons()
{
    if (!mSwapWidgets)
        return;
    for (const auto& button : mButtons)
        if (HasWidget(button.get()))
            RemoveWidget(button.get());
    mButtonsSwappedOut = true;
}

void GuiWidget::ShowButtons()
{
    if (!mSwapWidgets)
        return;
    for (const auto& button : mButtons)
        if (!HasWidget(button.get()))
            AddWidget(button.get());
    mButtonsSwappedOut = false;
}

void GuiWidget::OpenChild(Fendle::Widget* child)
{
    if (!child)
        return;
    mChild = child;
    AddWidget(child);
    HideButtons();
}

void GuiWidget::OnButton(const nstd::string& id)
{
    if (mOwner)
        mOwner->OnMenuAnswer(id);
}

void GuiWidget::OnMenuAnswer(const nstd::string&)
{
    if (!mChild)
        return;
    // The child may be the caller: it stays alive until this answer is done.
    boost::intrusive_ptr<Fendle::Widget> closing = mChild;
    if (HasWidget(closing.get()))
        RemoveWidget(closing.get());
    mChild.reset();
    ShowButtons();
}

void GuiWidget::OnCheckBox(const nstd::string&, bool) {}
void GuiWidget::OnSliderMove(const nstd::string&, float) {}
void GuiWidget::OnSliderRelease(const nstd::string&, float) {}

void GuiWidget::VisitButtons(GuiWidgetVisitor& visitor)
{
    for (const auto& button : mButtons)
        button->Accept(visitor);
}

GuiNodeButton* GuiWidget::FindButton(const nstd::string& id) const
{
    for (const auto& button : mButtons)
        if (button->GetId() == id)
            return button.get();
    return nullptr;
}

void GuiWidget::Draw(Fendle::Graphics& graphics)
{
    if (mButtonsSwappedOut)
        return;
    if (mScene)
        drawScene(graphics, mScene.get());
    for (const auto& message : mMessages)
        message->Draw(graphics);
}
