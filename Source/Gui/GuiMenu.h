// GuiMenu: the options dialog: music and sound volume, full screen, aspect correction,
// custom cursors, the difficulty dialog and the credits. Changes take effect at once;
// "back" writes them into the current profile.
#pragma once

#include "Gui/GuiWidget.h"

class GuiMenu : public GuiWidget {
public:
    static constexpr const char* kLayout = "./guis/options/options.xml";
    static constexpr const char* kCredits = "guis/credits/credits.xml";
    static constexpr const char* kVolumeTestSound = "SOUND_VOLUME_TEST";
    // The buttons of the options layout that the dialog handles ("back" also goes to the owner).
    static constexpr tesk::Words kButtonIds{
        "button id", "slider_m, slider_s, check_box_FS, check_box_WSC, check_box_CC, difficulty, credits, back"};
    // The credits' one button: any answer closes them.
    static constexpr tesk::Words kCreditsIds{"button id", "credits_back"};

    explicit GuiMenu(Gui_MenuParent* owner);
    ~GuiMenu() override;

    void AddedToManager(Fendle::WidgetManager* manager) override;
    // The screen-mode boxes follow the mode however it changes while the dialog is open
    // (the keys that switch it, the console).
    void UpdateF(float hundredths) override;
    void OnButton(const nstd::string& id) override;
    void OnCheckBox(const nstd::string& id, bool checked) override;
    void OnSliderMove(const nstd::string& id, float value) override;
    void OnSliderRelease(const nstd::string& id, float value) override;

private:
    void SetSlider(const char* id, float value);
    void SetCheckBox(const char* id, bool ticked);
    void DisableButton(const char* id, bool disabled);
    void DisableAspectWhenSame();
    void FollowScreenMode();
    void StoreSettings();
};
