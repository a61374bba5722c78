// Ovek::SGxUserProps: the link that carries values for game code, found by path.
#pragma once

#include "tesk/_ovek/SGxLink.h"
#include "tesk/misc/AnyProperties.h"

namespace Ovek {

// No effect on drawing.
class SGxUserProps : public SGxLink {
public:
    explicit SGxUserProps(SGxNode* child = nullptr) : SGxLink(child) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    AnyProperties& properties() { return mProperties; }

private:
    AnyProperties mProperties;
};

} // namespace Ovek
