// Ovek::FrameAnima: a frame animation over a float animation, blending between neighbouring frames.
#pragma once

#include "tesk/_ovek/AnimaOf.h"
#include "tesk/_ovek/FrameToFrame.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

// The float value v walks through the frames first .. first + count - 1: from is the
// frame of v, to the next one (wrapping), blend the fraction of v. A key-framed float
// animation narrows the frames to the range its key values span.
class FrameAnima : public AnimaOf<FrameToFrame> {
public:
    FrameAnima(AnimaOf<float>* wrapped, int frameCount);

    void getValue(FrameToFrame* target) override;
    // Made only when binding; it has nothing of its own to read.
    bool load(VFS::IOArchive&) override { return false; }
    AnimaControl* setControl(AnimaControl* c) override;
    AnimaHandle handle() override { return {}; }

    int first() const { return mFirst; }
    int count() const { return mCount; }

private:
    boost::intrusive_ptr<AnimaOf<float>> mWrapped;
    int mFirst = 0;
    int mCount;
};

} // namespace Ovek
