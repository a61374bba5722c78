// The delete-player question.
#include "Gui/GuiDeleteProfile.h"

namespace {

constexpr const char* kNameButton = GuiDeleteProfile::kButtonIds("player_name");

} // namespace

GuiDeleteProfile::GuiDeleteProfile(const nstd::string& name, Gui_MenuParent* owner) : GuiWidget(owner), mName(name)
{
    // The layout comes first, because FindButton below needs its buttons to exist. A layout
    // without the name button still gives a working question, only without the name.
    Load(tesk::vfs::Path(kLayout), kButtonIds);
    if (GuiNodeButton* button = FindButton(kNameButton))
        button->SetText(mName);
}

GuiDeleteProfile::~GuiDeleteProfile() = default;

void GuiDeleteProfile::OnButton(const nstd::string& id)
{
    if (id != kNameButton)
        GuiWidget::OnButton(id);
}
