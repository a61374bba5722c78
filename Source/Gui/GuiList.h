// GuiList: the list of the choose-player dialog: a fixed set of radio stripes from the
// layout, one row per name.
#pragma once

#include "Gui/CheckBoxButton.h"
#include "Gui/GuiParents.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"

class GuiList : public Ovek::SGxWidget<Fendle::Widget>, public Gui_CheckBoxParent {
public:
    GuiList(Gui_ListParent* owner, unsigned maximum);
    ~GuiList() override;

    // Reads the "List" element: its centred "rect" and a stripe per "Stripe" child.
    void Load(VFS::IOArchive& archive);
    void AddName(const nstd::string& name);
    void SelectIndex(int row);
    void SelectName(const nstd::string& name);
    nstd::string GetSelectedName() const;
    void Clear();

    void Draw(Fendle::Graphics& graphics) override;
    void OnCheckBox(const nstd::string& id, bool checked) override;

    const tesk::vector<nstd::string>& Names() const { return mNames; }
    const tesk::vector<boost::intrusive_ptr<CheckBoxButton>>& Stripes() const { return mStripes; }
    int Selected() const { return mSelected; }

private:
    Gui_ListParent* mOwner;
    tesk::vector<nstd::string> mNames;
    tesk::vector<boost::intrusive_ptr<CheckBoxButton>> mStripes;
    int mSelected = -1;
    unsigned mMaximum;
};
