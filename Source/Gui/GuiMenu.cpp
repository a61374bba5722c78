// The options dialog: controls set from the live settings, changes applied at once.
#include "Gui/GuiMenu.h"

#include <algorithm>

#include "Events/GameHost.h"
#include "Gui/CheckBoxButton.h"
#include "Gui/ChooseDifficulty.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/Debug.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundSystem.h"

namespace {

constexpr const char* kMusicSlider = GuiMenu::kButtonIds("slider_m");
constexpr const char* kSoundSlider = GuiMenu::kButtonIds("slider_s");
constexpr const char* kFullScreenBox = GuiMenu::kButtonIds("check_box_FS");
constexpr const char* kAspectBox = GuiMenu::kButtonIds("check_box_WSC");
constexpr const char* kCursorsBox = GuiMenu::kButtonIds("check_box_CC");

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Keeps the third mode word as it is.
constexpr int kKeepMaximized = -1;

} // namespace

// Only builds the dialog. The controls get their values in AddedToManager, so they show the
// settings in force when the dialog appears.
GuiMenu::GuiMenu(Gui_MenuParent* owner) : GuiWidget(owner)
{
    Load(tesk::vfs::Path(kLayout), kButtonIds);
}

GuiMenu::~GuiMenu() = default;

void GuiMenu::SetSlider(const char* id, float value)
{
    // Only the named slider sees the visitor.
    SliderVisitor visitor(id, value);
    if (GuiNodeButton* slider = FindButton(id))
        slider->Accept(visitor);
}

void GuiMenu::SetCheckBox(const char* id, bool ticked)
{
    CheckBoxVisitor visitor(id, ticked);
    VisitButtons(visitor);
}

void GuiMenu::DisableButton(const char* id, bool disabled)
{
    if (GuiNodeButton* button = FindButton(id))
        button->SetDisabled(disabled);
}

void GuiMenu::DisableAspectWhenSame()
{
    // Offered again when the display's shape differs once more (full screen ticked back on).
    GameHost* app = GetGameHost();
    // The box is disabled while the display's shape does not differ, and without an application it
    // keeps its state.
    if (app != nullptr)
        DisableButton(kAspectBox, !app->DisplayAspectDiffers());
}

// Only a box that shows another state than the mode's is set: a box set again would play
// its state's animation once more.
void GuiMenu::FollowScreenMode()
{
    GameHost* app = GetGameHost();
    if (app == nullptr)
        return;
    // An id that is missing from the layout, or belongs to something other than a check box, is
    // passed over.
    const auto follow = [this](const char* id, bool ticked) {
        auto* box = dynamic_cast<CheckBoxButton*>(FindButton(id));
        if (box != nullptr && box->IsChecked() != ticked)
            SetCheckBox(id, ticked);
    };
    follow(kFullScreenBox, app->Windowed() == 0);
    follow(kAspectBox, app->AspectCorrection());
    GuiNodeButton* aspect = FindButton(kAspectBox);
    // The box should be disabled exactly when the aspects do not differ, so equal values mean its
    // state is out of date: disabled and differing, for example, calls for enabling it.
    if (aspect != nullptr && aspect->mDisabled == app->DisplayAspectDiffers())
        DisableAspectWhenSame();
}

void GuiMenu::UpdateF(float hundredths)
{
    // The mode is polled on each update, so whatever switches it does not have to notify the
    // dialog.
    GuiWidget::UpdateF(hundredths);
    FollowScreenMode();
}

void GuiMenu::AddedToManager(Fendle::WidgetManager* manager)
{
    GuiWidget::AddedToManager(manager);
    // The clamp affects only the slider: a live volume of 1.3 shows as 1.0 and stays 1.3 until the
    // slider is moved or the settings are stored.
    SetSlider(kMusicSlider, Clamp01(tesk::sound::MusicMasterVolume.load()));
    SetSlider(kSoundSlider, Clamp01(tesk::sound::EffectsMasterVolume.load()));
    const bool noDevice = tesk::sound::GetDevice() == nullptr;
    // Without a sound device the sliders still show the volumes but cannot be used.
    DisableButton(kMusicSlider, noDevice);
    DisableButton(kSoundSlider, noDevice);
    GameHost* app = GetGameHost();
    // Without an application the three boxes are shown unticked.
    SetCheckBox(kFullScreenBox, app != nullptr && app->Windowed() == 0);
    SetCheckBox(kAspectBox, app != nullptr && app->AspectCorrection());
    SetCheckBox(kCursorsBox, GetGameHost() != nullptr && GetGameHost()->CursorSet() != 0);
    DisableAspectWhenSame();
}

// Writes straight into the live master volumes, so the change is heard during the drag. The
// profile gets the values only in StoreSettings.
void GuiMenu::OnSliderMove(const nstd::string& id, float value)
{
    if (id == kMusicSlider)
        tesk::sound::MusicMasterVolume = value;
    else if (id == kSoundSlider)
        tesk::sound::EffectsMasterVolume = value;
}

void GuiMenu::OnSliderRelease(const nstd::string& id, float)
{
    // Only the sound slider plays a sample on release; a release of the music slider ends here.
    if (id != kSoundSlider)
        return;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (resources == nullptr)
        return;
    if (boost::intrusive_ptr<tesk::sound::Sound> sound = resources->GetLoadedSound(kVolumeTestSound)) {
        // The instance plays on by itself; its reference is dropped at once.
        if (tesk::sound::SoundInstance* played = sound->Play(false)) {
            TESK_LOG << "Options: the sound volume's test sound plays\n";
            tesk::sound::ReleaseInstanceRef(played);
        }
    }
}

void GuiMenu::OnCheckBox(const nstd::string& id, bool checked)
{
    GameHost* app = GetGameHost();
    if (id == kFullScreenBox) {
        if (app == nullptr)
            return;
        // The first argument is the windowed flag, hence the inversion: a ticked box passes 0. The
        // current aspect setting is handed back so that it survives the switch.
        app->SwitchScreenMode(checked ? 0 : 1, app->AspectCorrection(), kKeepMaximized);
        // Asked after the switch, because the answer may depend on the new mode.
        DisableAspectWhenSame();
    } else if (id == kAspectBox) {
        if (app != nullptr)
            app->SwitchScreenMode(app->Windowed(), checked, kKeepMaximized);
    } else if (id == kCursorsBox) {
        if (GetGameHost() != nullptr)
            GetGameHost()->SetCursorSet(checked);
    }
}

// Copies the live settings into the profiles and then saves them once. Without an application the
// stored screen settings stay untouched, while custom cursors are stored as off.
void GuiMenu::StoreSettings()
{
    ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr)
        return;
    GameHost* app = GetGameHost();
    if (app != nullptr) {
        profiles->SetFullScreen(app->Windowed() == 0);
        profiles->SetAspectCorrected(app->AspectCorrection());
    }
    profiles->SetMusicVolume(Clamp01(tesk::sound::MusicMasterVolume.load()));
    profiles->SetSoundVolume(Clamp01(tesk::sound::EffectsMasterVolume.load()));
    profiles->SetCustomCursors(GetGameHost() != nullptr && GetGameHost()->CursorSet() != 0);
    SaveProfiles();
}

void GuiMenu::OnButton(const nstd::string& id)
{
    if (id == kButtonIds("back")) {
        // The settings are saved before the base class handles "back", as the owner may close the
        // dialog on that answer.
        StoreSettings();
        GuiWidget::OnButton(id);
    } else if (id == kButtonIds("difficulty")) {
        // This dialog is the child's owner, so the child's answer comes back here. The temporary
        // pointer holds the child only for the length of the call.
        OpenChild(boost::intrusive_ptr<ChooseDifficulty>(new ChooseDifficulty(this)).get());
    } else if (id == kButtonIds("credits")) {
        boost::intrusive_ptr<GuiWidget> credits(new GuiWidget(this));
        credits->Load(tesk::vfs::Path(kCredits), kCreditsIds);
        OpenChild(credits.get());
    }
}
