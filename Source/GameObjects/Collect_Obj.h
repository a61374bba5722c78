// Collect_Obj: an object that finishes once every item of its "Objects" list was applied.
#pragma once

#include "GameObjects/GameObject.h"

class Collect_Obj : public GameObject {
public:
    static constexpr uint32_t kCollectHighlight = 0xffd02090;

    explicit Collect_Obj(int32_t kind = kCollectedObj);

    // After the plain update: finishes when the list is not empty and wholly applied.
    void Update(float dt) override;
};
