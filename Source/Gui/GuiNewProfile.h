// GuiNewProfile: the new-player dialog: a name entry field with OK and Cancel; a name that
// is empty or taken cannot be confirmed, and a taken one is pointed out in red.
#pragma once

#include "Gui/GuiEditWidget.h"
#include "Gui/GuiWidget.h"
#include "tesk/_fendle/EditListener.h"

class GuiNewProfile : public GuiWidget, public Fendle::EditListener {
public:
    static constexpr const char* kLayout = "guis/profile/new_profile.xml";
    static constexpr tesk::Words kButtonIds{"button id", "ok, cancel"};
    static constexpr const char* kMessageFont = "FONT_PARALLAX_SKIP_TEXT";
    static constexpr const char* kMessageText = "BAN_NAME_TEXT";
    // A name must stay narrower than this in the field's font.
    static constexpr int kMaxNameWidth = 290;

    explicit GuiNewProfile(Gui_MenuParent* owner);
    ~GuiNewProfile() override;

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    bool ReadCustom(VFS::IOArchive& archive) override;
    void OnButton(const nstd::string& id) override;

    // Enter in the field.
    void OnEditEnter();
    void EditTextEntered(int, const nstd::string&) override { OnEditEnter(); }
    bool IsCharAllowed(int id, uint32_t character) override;
    bool IsTextAllowed(int id, const nstd::string& text) override;

    GuiEditWidget* Edit() const { return mEdit.get(); }
    bool NameTaken() const { return mNameTaken; }
    const nstd::string& MessageText() const { return mMessageText; }

private:
    void DisableButton(const char* id, bool disabled);

    boost::intrusive_ptr<GuiEditWidget> mEdit;
    Fendle::Font* mMessageFont = nullptr;
    nstd::string mMessageText;
    float mMessageX = 0.0f;
    float mMessageY = 100.0f;
    bool mNameTaken = false;
    bool mOkRequested = false;
};
