// Ovek::SGxName: the link that names its subtree for lookups by path.
#pragma once

#include "tesk/_ovek/SGxLink.h"

namespace Ovek {

// No effect on drawing.
class SGxName : public SGxLink {
public:
    SGxName(const nstd::string& name, SGxNode* child) : SGxLink(child), mName(name) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    const nstd::string& name() const { return mName; }

private:
    nstd::string mName;
};

} // namespace Ovek
