// Ovek::emitter_shape_t: an emitter shape made of one sampling rule and the ratio it was built with.
#pragma once

#include "tesk/_ovek/emitter_shape.h"

namespace Ovek {

// The rule holds the geometry and offers random_point, colour_at, centre and
// resized (width, height, ratio).
template <class Rule>
class emitter_shape_t : public emitter_shape {
public:
    emitter_shape_t(Rule rule, float ratio) : mRule(std::move(rule)), mRatio(ratio) {}

    Color colour_at(TVector2<float> point) const override { return mRule.colour_at(point); }
    TVector2<float> random_point() const override { return mRule.random_point(); }
    boost::intrusive_ptr<emitter_shape> clone() const override
    {
        return new emitter_shape_t(*this);
    }
    void resize(TVector2<float> size) override { mRule = mRule.resized(size.x, size.y, mRatio); }
    TVector2<float> get_centre() const override { return mRule.centre(); }

    const Rule& rule() const { return mRule; }
    float ratio() const { return mRatio; }

private:
    Rule mRule;
    float mRatio;
};

} // namespace Ovek
