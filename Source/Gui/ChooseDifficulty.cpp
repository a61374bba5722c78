// The difficulty dialog: two boxes of which one is ticked, then OK or Cancel.
#include "Gui/ChooseDifficulty.h"

#include "Events/GameEventRecords.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/Generator.h"

namespace {

// Keeps the choice in mChosen until OK is pressed. The constructor loads the layout, then ticks
// the box of the profile's difficulty or, without a valid one, disables OK. OnCheckBox changes the
// choice, unticks the other box and enables OK. OnButton stores and announces the choice on OK,
// while Cancel is passed on with the profile untouched.
constexpr const char* kCasual = ChooseDifficulty::kButtonIds("casual");
constexpr const char* kAdvanced = ChooseDifficulty::kButtonIds("advanced");

} // namespace

ChooseDifficulty::ChooseDifficulty(Gui_MenuParent* owner) : GuiWidget(owner)
{
    Load(tesk::vfs::Path(kLayout), kButtonIds);
    if (const ProfileManager* profiles = GetProfileManager())
        mChosen = profiles->GetCurrentProfile().gameState.Difficulty;
    if (mChosen == 0 || mChosen == 1) {
        Tick(kCasual, mChosen == 0);
        Tick(kAdvanced, mChosen == 1);
    } else {
        // A stored value outside the two choices counts as none.
        mChosen = -1;
        EnableOk(false);
    }
}

ChooseDifficulty::~ChooseDifficulty() = default;

void ChooseDifficulty::Tick(const char* id, bool ticked)
{
    CheckBoxVisitor visitor(id, ticked);
    VisitButtons(visitor);
}

void ChooseDifficulty::EnableOk(bool enabled)
{
    if (GuiNodeButton* ok = FindButton(kOk))
        ok->SetDisabled(!enabled);
}

// The reported state is not looked at: a report from a box counts as choosing it.
void ChooseDifficulty::OnCheckBox(const nstd::string& id, bool)
{
    if (id == kCasual) {
        mChosen = 0;
        Tick(kAdvanced, false);
    } else if (id == kAdvanced) {
        mChosen = 1;
        Tick(kCasual, false);
    }
    if (mChosen == 0 || mChosen == 1)
        EnableOk(true);
}

void ChooseDifficulty::OnButton(const nstd::string& id)
{
    if (id == kOk) {
        // The difficulty the profile has already changes nothing in it.
        ProfileManager* profiles = GetProfileManager();
        // The writable profile is asked for only when the value differs, but the event below goes
        // out either way.
        if (profiles != nullptr && profiles->GetCurrentProfile().gameState.Difficulty != mChosen)
            profiles->GetCurrentProfileForWrite().gameState.Difficulty = mChosen;
        Ovek::Generator<GameEvent_ChangeDifficulty>::Raise(GameEvent_ChangeDifficulty{mChosen});
        // Comes last, so the choice is stored and announced before the base class handles the
        // button.
        GuiWidget::OnButton(id);
    } else if (id == kCancel) {
        GuiWidget::OnButton(id);
    }
}
