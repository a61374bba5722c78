// The new-player dialog: name rules, the taken-name message, creating the player.
#include "Gui/GuiNewProfile.h"

#include "Events/GameHost.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/core/utf8.h"

namespace {

constexpr const char* kOk = GuiNewProfile::kButtonIds("ok");
constexpr const char* kCancel = GuiNewProfile::kButtonIds("cancel");
constexpr const char* kCommonStrings = "STR_COMMON";

Ovek::Color ReadColor(VFS::IOArchive& archive, const char* name)
{
    // The four numbers of a rect attribute serve as red, green, blue and alpha. The starting value
    // is opaque black, for an attribute that is not given.
    Fendle::TRect<int> rgba(0, 0, 0, 255);
    VFS::TryReadRectAttr(archive, name, rgba);
    return Ovek::Color(rgba.mX, rgba.mY, rgba.mWidth, rgba.mHeight);
}

bool IsBlank(char c)
{
    return c == ' ';
}

bool AnyPlayerExists()
{
    // The default profile is no player, so a list holding nothing else counts as empty.
    for (const nstd::string& name : GetProfileNames())
        if (name != ProfileManager::kDefaultProfileName)
            return true;
    return false;
}

} // namespace

GuiNewProfile::GuiNewProfile(Gui_MenuParent* owner) : GuiWidget(owner)
{
    Load(tesk::vfs::Path(kLayout), kButtonIds);
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (resources == nullptr)
        return;
    if (StringTable* table = resources->GetStringTable(kCommonStrings))
        mMessageText = table->Require(kMessageText);
    mMessageFont = resources->GetFont(kMessageFont);
    // The message never changes, so it is measured once: in a dialog 400 wide, a text 120 wide
    // starts at 200 - 60 = 140.
    const int width = mMessageFont != nullptr ? mMessageFont->StringWidth(mMessageText) : 0;
    mMessageX = float(mWidth / 2 - width / 2);
}

GuiNewProfile::~GuiNewProfile()
{
    // The children are taken out while mEdit still holds its reference to the field.
    RemoveAllWidgets(false, false);
}

bool GuiNewProfile::ReadCustom(VFS::IOArchive& archive)
{
    // False tells the caller that the element was not taken here.
    if (!archive.isTag("Edit"))
        return false;
    nstd::string fontId, leftArrow, rightArrow;
    // The field's font: misspelt, the field could take no letter and no player could be made;
    // it is told when the layout's names are looked up.
    VFS::ReadNameAttr(archive, "font", tesk::names::kFont, fontId);
    Fendle::TRect<int> rect;
    VFS::TryReadRectAttr(archive, "rect", rect);
    int maxChars = -1;
    VFS::TryReadIntAttr(archive, "max_chars", maxChars);
    VFS::ReadNameAttr(archive, "left_arrow", tesk::names::kImageFile, leftArrow);
    VFS::ReadNameAttr(archive, "right_arrow", tesk::names::kImageFile, rightArrow);
    // With this dialog as listener, the field's typing reaches IsCharAllowed, IsTextAllowed and
    // OnEditEnter.
    mEdit = new GuiEditWidget(0, this);
    // The layout's rect gives the field's centre, so half the size is taken off to get the corner.
    mEdit->Resize(rect.mX - rect.mWidth / 2, rect.mY - rect.mHeight / 2, rect.mWidth, rect.mHeight);
    if (Fendle::ResourceManager* resources = Fendle::ResourceManager::Get())
        mEdit->SetFont(resources->GetFont(fontId));
    mEdit->SetColor(Fendle::EditWidget::COLOR_BKG, ReadColor(archive, "color_back"));
    // Alpha 0 hides the outline that GuiEditWidget draws around itself.
    mEdit->SetColor(Fendle::EditWidget::COLOR_OUTLINE, Ovek::Color(255, 255, 255, 0));
    mEdit->SetColor(Fendle::EditWidget::COLOR_TEXT, ReadColor(archive, "color_text"));
    mEdit->SetColor(Fendle::EditWidget::COLOR_HILITE, ReadColor(archive, "color_hilite"));
    mEdit->SetColor(Fendle::EditWidget::COLOR_HILITE_TEXT, ReadColor(archive, "color_select_text"));
    mEdit->SetArrows(leftArrow, rightArrow);
    mEdit->mMaxChars = maxChars;
    AddWidget(mEdit.get());
    return true;
}

void GuiNewProfile::DisableButton(const char* id, bool disabled)
{
    if (GuiNodeButton* button = FindButton(id))
        button->SetDisabled(disabled);
}

void GuiNewProfile::AddedToManager(Fendle::WidgetManager* manager)
{
    GuiWidget::AddedToManager(manager);
    // With the focus set here, the player can type without clicking the field first.
    if (mEdit && manager != nullptr)
        manager->SetFocus(mEdit.get());
    // No name has been entered yet, so OK starts disabled. Cancel is offered only when there is a
    // player to go back to.
    DisableButton(kOk, true);
    DisableButton(kCancel, !AnyPlayerExists());
}

bool GuiNewProfile::IsCharAllowed(int, uint32_t character)
{
    if (!mEdit || !mEdit->mFont)
        return false;
    Fendle::Font& font = *mEdit->mFont;
    // A character with no width in the field's font could not be seen in the name, so it is
    // refused.
    if (font.CharWidth(character, 0) == 0)
        return false;
    const nstd::string& text = mEdit->mString;
    if (character == ' ') {
        const int caret = mEdit->mCursorPos;
        // A space is refused next to another on either side of the caret: with "ANN " and the
        // caret at 4, the blank at index 3 stops it.
        if (caret >= 0 && caret < int(text.size()) && IsBlank(text[caret]))
            return false;
        if (caret > 0 && caret <= int(text.size()) && IsBlank(text[caret - 1]))
            return false;
    }
    char bytes[4];
    const int count = tesk::Utf8EncodeChar(character, bytes);
    // The width is tested with the character at the end, wherever the caret stands. The result has
    // to stay below kMaxNameWidth.
    nstd::string longer = text;
    longer.Append(bytes, size_t(count));
    return font.StringWidth(longer) < kMaxNameWidth;
}

// Accepts every text and only uses the call to bring the buttons and the message up to date. An
// entry of " bob " is judged as "BOB".
bool GuiNewProfile::IsTextAllowed(int, const nstd::string& text)
{
    const nstd::string candidate = ToUpper(Trim(text));
    // Names are compared in capitals on both sides, so that typing an existing player's
    // name in other letter case is refused instead of choosing that player.
    const ProfileManager* profiles = GetProfileManager();
    const bool taken = profiles != nullptr && profiles->IsProfileNameTaken(candidate);
    const bool invalid = candidate.empty() || candidate == ProfileManager::kDefaultProfileName || taken;
    DisableButton(kOk, invalid);
    DisableButton(kCancel, !AnyPlayerExists());
    // An empty entry disables OK without a message. The default profile's name is reported just
    // like a taken one.
    mNameTaken = invalid && !candidate.empty();
    return true;
}

// Only notes the wish, and UpdateF carries it out. The dialog is thus not answered, and perhaps
// closed, from inside the field's own callback.
void GuiNewProfile::OnEditEnter()
{
    GuiNodeButton* ok = FindButton(kOk);
    if (ok != nullptr && !ok->mDisabled)
        mOkRequested = true;
}

void GuiNewProfile::UpdateF(float hundredths)
{
    // The dialog's own scene stands still; its children update as usual.
    Fendle::Widget::UpdateF(hundredths);
    if (mOkRequested) {
        // Cleared before the call, so one press of Enter leads to one OnButton.
        mOkRequested = false;
        OnButton(kOk);
    }
}

void GuiNewProfile::OnButton(const nstd::string& id)
{
    if (Owner() == nullptr)
        return;
    if (id == kOk) {
        const nstd::string name = mEdit ? Trim(mEdit->mString) : nstd::string();
        const ProfileManager* profiles = GetProfileManager();
        // The name is tested again at the moment of creation. A refusal sends no answer, so the
        // dialog stays open.
        if (name.empty() || profiles == nullptr || profiles->IsProfileNameTaken(name))
            return;
        // The choice has to come before the lines below, which read the current profile to hand
        // its played parallaxes to the application.
        ChooseProfile(name);
        if (GameHost* app = GetGameHost())
            if (const ProfileManager* profiles = GetProfileManager())
                app->SetPlayedParallaxes(profiles->GetCurrentProfile().gameState.PlayedParallaxes);
        // Told last, when the player is already chosen. The separate "back_ok" lets the owner tell
        // a new player from a cancelled dialog.
        Owner()->OnMenuAnswer("back_ok");
    } else if (id == kCancel) {
        Owner()->OnMenuAnswer("back");
    }
}

void GuiNewProfile::Draw(Fendle::Graphics& graphics)
{
    // The dialog is drawn first so that the message lies on top of it.
    GuiWidget::Draw(graphics);
    if (!mNameTaken || mMessageFont == nullptr)
        return;
    Fendle::Graphics message(graphics);
    message.SetFont(mMessageFont);
    message.SetColor(Ovek::Color(255, 30, 30, 255));
    // DrawString takes the baseline, so the ascent is added to make mMessageY the top of the text.
    message.DrawString(mMessageText, int(mMessageX), int(mMessageY) + mMessageFont->mAscent);
}
