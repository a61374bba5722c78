// GuiWidget: a full-screen dialog or menu whose look, buttons and messages come from a layout
// file under "guis/" (root "Widget").
#pragma once

#include "Gui/GuiNodeButton.h"
#include "Gui/GuiParents.h"
#include "Gui/InfoWindow.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/ContentNames.h"

class GuiWidget : public Ovek::SGxWidget<Fendle::Widget>,
                  public Gui_ButtonParent,
                  public Gui_MenuParent,
                  public Gui_CheckBoxParent,
                  public Gui_SliderParent {
public:
    explicit GuiWidget(Gui_MenuParent* owner);
    ~GuiWidget() override;

    void Draw(Fendle::Graphics& graphics) override;

    // Elements of the layout that are not "Button" or "Message"; false stops the reading.
    virtual bool ReadCustom(VFS::IOArchive& archive);
    // With "swap_widgets" the own buttons leave the widget while a child dialog is open.
    virtual void HideButtons();
    virtual void ShowButtons();
    // Keeps and shows a child dialog.
    virtual void OpenChild(Fendle::Widget* child);

    // Reads the layout file; a missing file or root leaves the widget as it is. buttonIds: the
    // ids the game looks for among the layout's buttons (the ids this widget and its owner
    // handle); a button with another id is told (tesk::Words).
    void Load(const tesk::vfs::Path& path, const tesk::Words& buttonIds);

    // A click on an own button goes to the owner as an answer.
    void OnButton(const nstd::string& id) override;
    // An answer of the child dialog closes it.
    void OnMenuAnswer(const nstd::string& answer) override;
    void OnCheckBox(const nstd::string& id, bool checked) override;
    void OnSliderMove(const nstd::string& id, float value) override;
    void OnSliderRelease(const nstd::string& id, float value) override;

    // Every own button sees the visitor.
    void VisitButtons(GuiWidgetVisitor& visitor);
    GuiNodeButton* FindButton(const nstd::string& id) const;
    const tesk::vector<boost::intrusive_ptr<GuiNodeButton>>& Buttons() const { return mButtons; }
    const tesk::vector<boost::intrusive_ptr<InfoTextWindow>>& Messages() const { return mMessages; }
    Fendle::Widget* Child() const { return mChild.get(); }
    Ovek::SGxNode* Scene() const { return mScene.get(); }
    Gui_MenuParent* Owner() const { return mOwner; }
    bool SwapWidgets() const { return mSwapWidgets; }
    bool ButtonsSwappedOut() const { return mButtonsSwappedOut; }

private:
    void ReadButton(VFS::IOArchive& archive, const tesk::Words& ids);
    void ReadMessage(VFS::IOArchive& archive);

    tesk::vector<boost::intrusive_ptr<GuiNodeButton>> mButtons;
    tesk::vector<boost::intrusive_ptr<InfoTextWindow>> mMessages;
    boost::intrusive_ptr<Fendle::Widget> mChild;
    Gui_MenuParent* mOwner;
    bool mSwapWidgets = false;
    bool mButtonsSwappedOut = false;
    Ovek::SGxNodePtr mScene;
};
