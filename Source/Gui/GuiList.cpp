// The players' list: stripes read from the layout, names written on them, one selected.
#include "Gui/GuiList.h"

#include <string>

#include "Events/GameHost.h"
#include "Gui/DeveloperView.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

// Shows names on radio stripes, with name n on stripe n, and keeps one row selected. Load creates
// the stripes without adding them as widgets; AddName adds a stripe once it has a name, so Load
// has to run first. There may be more names than stripes or the reverse, which is why rows are
// checked against both lists. A click arrives in OnCheckBox, which finds the row by the stripe's
// id, selects it and tells the owner.
GuiList::GuiList(Gui_ListParent* owner, unsigned maximum) : mOwner(owner), mMaximum(maximum) {}

GuiList::~GuiList()
{
    // The stripes leave the widget tree while mStripes still holds its references to them.
    RemoveAllWidgets(false, false);
}

void GuiList::Load(VFS::IOArchive& archive)
{
    Fendle::TRect<int> rect;
    VFS::TryReadRectAttr(archive, "rect", rect);
    // The layout gives the centre: 300, 200 with size 200 by 100 puts the corner at 200, 150.
    Resize(rect.mX - rect.mWidth / 2, rect.mY - rect.mHeight / 2, rect.mWidth, rect.mHeight);
    // A failed entry still wants its leave, as in every reading loop of the archive.
    for (;;) {
        const bool entered = archive.enterNextSection();
        bool keepGoing = entered;
        if (entered && archive.isTag("Stripe")) {
            if (mStripes.size() >= mMaximum) {
                if (tesk::gDeveloperMode != 0 && GetGameHost() != nullptr)
                    GetGameHost()->ReportError("GuiProfile -> GuiList -> To much stripes");
                keepGoing = false;
            } else {
                boost::intrusive_ptr<CheckBoxButton> stripe(new CheckBoxButton(nullptr, this));
                stripe->SetRadio(true);
                stripe->Load(archive);
                // Stripe positions count from the list's centre: y -40 in a list 100 high becomes
                // 10.
                stripe->Move(stripe->mX + mWidth / 2, stripe->mY + mHeight / 2);
                mStripes.push_back(stripe);
                // Numbered after the push, so the first stripe is "1". OnCheckBox relies on these
                // ids being distinct.
                stripe->SetId(nstd::string(std::to_string(mStripes.size()).c_str()));
            }
        }
        archive.leaveSection();
        if (!keepGoing)
            break;
    }
}

void GuiList::AddName(const nstd::string& name)
{
    if (mNames.size() >= mMaximum)
        return;
    mNames.push_back(name);
    const int row = int(mNames.size()) - 1;
    // The newest name becomes the selected one; a row without a stripe leaves the selection as it
    // was.
    SelectIndex(row);
    if (row >= int(mStripes.size()))
        return;  // held, but no stripe shows it
    CheckBoxButton* stripe = mStripes[row].get();
    stripe->SetText(name);
    if (!HasWidget(stripe))
        AddWidget(stripe);
}

void GuiList::SelectIndex(int row)
{
    if (row < 0 || row >= int(mStripes.size()))
        return;
    for (const auto& stripe : mStripes)
        stripe->SetChecked(false);
    mStripes[row]->SetChecked(true);
    mSelected = row;
}

void GuiList::SelectName(const nstd::string& name)
{
    for (size_t row = 0; row < mNames.size(); ++row) {
        if (mNames[row] == name) {
            SelectIndex(int(row));
            // SelectIndex refuses a row that has no stripe; setting the row here still lets
            // GetSelectedName return that name.
            mSelected = int(row);
            return;
        }
    }
}

nstd::string GuiList::GetSelectedName() const
{
    // A selected stripe may have no name yet, since SelectIndex checks only the stripe count.
    if (mSelected < 0 || mSelected >= int(mNames.size()))
        return nstd::string();
    return mNames[mSelected];
}

void GuiList::Clear()
{
    mSelected = -1;
    mNames.clear();
    for (const auto& stripe : mStripes) {
        stripe->SetChecked(false);
        if (HasWidget(stripe.get()))
            RemoveWidget(stripe.get());
    }
}

void GuiList::Draw(Fendle::Graphics& graphics)
{
    if (tesk::gDeveloperMode == 0 || GetHideObjectsMode() != 1)
        return;
    graphics.SetColor(Ovek::Color(255, 0, 0, 255));
    graphics.DrawRect(1, 1, mWidth - 1, mHeight - 1);
}

void GuiList::OnCheckBox(const nstd::string& id, bool)
{
    for (size_t row = 0; row < mStripes.size(); ++row) {
        if (mStripes[row]->GetId() != id)
            continue;
        SelectIndex(int(row));
        // A stripe without a name can be selected, but the owner hears nothing of it.
        if (mOwner != nullptr && row < mNames.size())
            mOwner->OnListSelect(mNames[row]);
        return;
    }
}
