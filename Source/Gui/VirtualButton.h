// VirtualButton: a rectangle that reacts to the mouse with state sets whose animations live
// in its owner's scene, and sends its owner a command on release (the diary's page tabs).
#pragma once

#include "Gui/BaseAnimaSoundable.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"

class VirtualButtonParent {
public:
    virtual ~VirtualButtonParent() = default;
    virtual void OnVirtualButton(const nstd::string& command) = 0;
};

class VirtualButton : public Ovek::SGxWidget<Fendle::Widget>, public BaseAnimaSoundable {
public:
    VirtualButton(const nstd::string& name, const nstd::string& command, VirtualButtonParent* owner);

    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int count) override;
    void MouseUp(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseDown;
    using Fendle::Widget::MouseUp;
    bool IsPointVisible(int x, int y) override;

    // "rect" (centre x, centre y, width, height; 100 100 100 100 when absent), then every
    // child element as a state set.
    virtual void Load(VFS::IOArchive& archive);
    void BindAnimas(Ovek::SGxNode* scene) { BaseAnimaSoundable::BindAnimas(scene); }
    void Activate() { PlayState("Activate"); }
    void Deactivate() { PlayState("Deactivate"); }

    const nstd::string& Name() const { return mName; }
    const nstd::string& Command() const { return mCommand; }
    using Fendle::Widget::Command;

private:
    VirtualButtonParent* mOwner;
    nstd::string mName;
    nstd::string mCommand;
};
