// The developer object panel: buttons for the states of an object, its links and done.
#include "GameObjects/DevelopObjectControl.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"

#include <algorithm>

namespace {

constexpr uint32_t kLinksColour = 0xffffff00;
constexpr uint32_t kDoneColour = 0xffff0000;

} // namespace

DevelopObjectControl::DevelopObjectControl(GameObject& object, float mouseX, float mouseY) : mObject(&object)
{
    // Covers the whole screen, so that a press beside the buttons lands on the panel and reaches
    // MouseDown.
    Resize(0, 0, kScreenWidth, kScreenHeight);
    if (Fendle::ResourceManager* resources = Fendle::ResourceManager::Get())
        mFont = resources->GetFont("FONT_DEVELOP_TEXT_12");

    struct Entry {
        nstd::string text;
        Ovek::Color colour;
    };
    tesk::vector<Entry> entries;
    if (object.IsLinked())
        entries.push_back(Entry{"Links", Ovek::Color(kLinksColour)});
    for (const StateInfo& state : object.Settings().states)
        entries.push_back(Entry{state.name, object.HighlightColor()});
    entries.push_back(Entry{"Done", Ovek::Color(kDoneColour)});

    // A row is one line of the font (its height, padding and spacing between lines) and two.
    const int32_t lineHeight = mFont ? mFont->mHeight + mFont->mVertPadding + mFont->mLineSpacing : 0;
    const int32_t rowHeight = lineHeight + 2;
    int32_t width = 0;
    // The widest caption sets one width for all the buttons, so the entries must be complete
    // before anything is placed.
    for (const Entry& entry : entries)
        width = std::max(width, mFont ? mFont->StringWidth(entry.text) : 0);
    width += 4;

    const int32_t mx = static_cast<int32_t>(mouseX);
    const int32_t my = static_cast<int32_t>(mouseY);
    const int32_t panelHeight = rowHeight * (static_cast<int32_t>(object.Settings().states.size()) + 1);
    // Starts 50 below the mouse if the panel ends above the screen's bottom edge, otherwise 50
    // above it: a mouse at 400 and a height of 60 give 450 or 290.
    int32_t y = my + panelHeight + 50 < kScreenHeight ? my + 50 : my - panelHeight - 50;
    int32_t x = 0;
    if (mx + width + 25 < kScreenWidth) {
        x = mx + 25;
    } else if (mx - width - 25 > 0) {
        x = mx - width - 25;
    } else {
        // With no room on either side of the mouse, the panel is centred both ways, which replaces
        // the y chosen above.
        x = (kScreenWidth - width) / 2;
        y = (kScreenHeight - panelHeight) / 2;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Ovek::Color& c = entries[i].colour;
        boost::intrusive_ptr<slot> button(new slot(entries[i].text, c.r, c.g, c.b, c.a, this, mFont.get()));
        // The extra 1 leaves a gap between rows: rows 16 high start at 0, 17 and 34 from the top.
        button->Resize(x, y + static_cast<int32_t>(i) * (rowHeight + 1), width, rowHeight);
        AddWidget(button.get());
        mSlots.push_back(button);
    }
}

void DevelopObjectControl::Draw(Fendle::Graphics& g)
{
    g.SetColor(Ovek::Color(0, 0, 0, 150));
    g.FillRect(0, 0, mWidth, mHeight);
}

void DevelopObjectControl::MouseDown(int, int, int, int)
{
    if (!mDismiss)
        return;
    // The owner releases the panel: it lives to the end of this call.
    boost::intrusive_ptr<DevelopObjectControl> keep(this);
    // Called through a copy, so the function stays whole even if mDismiss is replaced or cleared
    // while it runs.
    const std::function<void(DevelopObjectControl&)> dismiss = mDismiss;
    dismiss(*this);
}

void DevelopObjectControl::OnSlotClicked(slot* clicked)
{
    if (clicked == nullptr)
        return;
    // The former button is switched off before the new one is switched on, so clicking the same
    // button twice leaves it active. "Links" stops after this step and changes nothing on the
    // object.
    if (mSelected != nullptr)
        mSelected->SetActive(false);
    const nstd::string caption = clicked->Caption();
    if (caption == "Links")
        return;
    mSelected = clicked;
    clicked->SetActive(true);
    if (caption == "Done")
        mObject->Finish();
    else
        mObject->SetStateByName(caption);
}
