// V2toV3wrap: a position animation over an animation of 2D points.
#pragma once

#include "tesk/_ovek/AnimaOf.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

// Sets x and y from the wrapped animation (whose start value is (0, 0)) and keeps the depth
// of the receiving value. Shares the wrapped animation's control.
class V2toV3wrap : public AnimaOf<Vector3> {
public:
    explicit V2toV3wrap(AnimaOf<TVector2<float>>* wrapped);

    void getValue(Vector3* target) override;
    bool load(VFS::IOArchive& ar) override { return mWrapped->load(ar); }
    AnimaControl* setControl(AnimaControl* c) override;

private:
    boost::intrusive_ptr<AnimaOf<TVector2<float>>> mWrapped;
};

} // namespace Ovek
