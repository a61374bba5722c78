// tesk::gfx::SwVertexBuffer and SwIndexBuffer: the software device's lockable vertex and index arrays.
#pragma once

#include "tesk/_platform/swdevice/GfxDevice.h"

#include <vector>

namespace tesk::gfx {

// Backs both buffer kinds with one vector whose length is fixed at construction. Lock hands out
// that array itself, not a copy, and fails if the buffer is already locked; Unlock fails if it is
// not. Data reads the same memory without looking at the lock.
template <class Element, class Interface>
class SwBuffer : public Interface {
public:
    explicit SwBuffer(int32_t count) : mData(size_t(count)) {}
    Result Lock(Element** out) override
    {
        if (mLocked || !out)
            return kErrInvalidCall;
        mLocked = true;
        *out = mData.data();
        return kOk;
    }
    Result Unlock() override
    {
        if (!mLocked)
            return kErrInvalidCall;
        mLocked = false;
        return kOk;
    }
    int32_t Capacity() const override { return int32_t(mData.size()); }
    const Element* Data() const { return mData.data(); }

private:
    std::vector<Element> mData;
    bool mLocked = false;
};

using SwVertexBuffer = SwBuffer<Vertex, VertexBuffer>;
using SwIndexBuffer = SwBuffer<uint16_t, IndexBuffer>;

} // namespace tesk::gfx
