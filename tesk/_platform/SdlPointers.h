// Fendle::SdlPointers: the desktop's pointers by handle, system shapes and pictures, with
// animated pointers stepped as events are pumped.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tesk/_fendle/WinPlatform.h"
#include "tesk/render/CursorFrames.h"

struct SDL_Cursor;

namespace Fendle {

class SdlPointers {
public:
    SdlPointers() = default;
    ~SdlPointers();
    SdlPointers(const SdlPointers&) = delete;
    SdlPointers& operator=(const SdlPointers&) = delete;

    uint32_t Create(SystemCursor shape);
    uint32_t Create(const tesk::CursorFrames& frames);
    // 0 hides the pointer.
    void Set(uint32_t pointer);
    void Destroy(uint32_t pointer);
    // Moves an animated pointer on to the step that is due at `nowMs`.
    void Animate(uint32_t nowMs);

private:
    struct Pointer {
        std::vector<SDL_Cursor*> cursors;
        std::vector<tesk::CursorFrames::Step> steps;
    };

    uint32_t Add(Pointer pointer);
    void ShowStep(const Pointer& pointer);

    std::map<uint32_t, Pointer> mPointers;
    uint32_t mNext = 1;
    uint32_t mShown = 0;
    size_t mStep = 0;
    uint32_t mStepStart = 0;
};

} // namespace Fendle
