// Ovek::SGxAnimaControl: the link that holds the control of the animations bound below it.
#pragma once

#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGxLink.h"

namespace Ovek {

// May have no child, and may hold no control.
class SGxAnimaControl : public SGxLink {
public:
    SGxAnimaControl(SGxNode* child, AnimaControl* control) : SGxLink(child), mControl(control) {}
    SGxAnimaControl(AnimaControl* control, SGxNode* child) : SGxAnimaControl(child, control) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    AnimaControl* control() const { return mControl.get(); }
    void setControl(AnimaControl* control) { mControl = control; }

private:
    boost::intrusive_ptr<AnimaControl> mControl;
};

} // namespace Ovek
