// BLOCKER_OBJ: an object the mouse passes through; it never becomes done.
#pragma once

#include "GameObjects/GameObject.h"

class BLOCKER_OBJ : public GameObject {
public:
    static constexpr uint32_t kBlockerHighlight = 0xffff0000;

    explicit BLOCKER_OBJ(int32_t kind = kClickObj);

    void DebugKill() override {}
    bool IsEnabled() const override { return false; }
    bool IsVisible() const override { return false; }
    void Finish() override {}
    bool IsHit(const SelectionState&) const override { return false; }
    // Developer drawing shows enabled objects only: a blocker draws nothing.
    void Draw(Fendle::Graphics&, Fendle::TPoint<int32_t>, int32_t) override {}
};
