// Fendle::SdlPointers: the desktop's pointers by handle, system shapes and pictures, with
// animated pointers stepped as events are pumped.
#include "tesk/_platform/SdlPointers.h"

#include <SDL.h>

#include <algorithm>

#include "tesk/core/Debug.h"

namespace Fendle {

namespace {

// A step lasts this many sixtieths of a second.
constexpr uint32_t kJiffiesPerSecond = 60;

// Shapes without a case of their own come out as the arrow, so the result is a valid SDL shape for
// whatever value comes in.
SDL_SystemCursor SdlShapeOf(SystemCursor shape)
{
    switch (shape) {
    case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// SDL refuses a hot spot outside the picture.
SDL_Cursor* MakeColourCursor(const tesk::CursorFrames::Picture& picture)
{
    // The surface borrows the picture's pixels, which must stay alive until it is freed below. The
    // pitch of four bytes a pixel means rows packed without padding.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32, picture.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    // Clamping moves a stray hot spot to the nearest edge: in a picture 32 wide, 40 becomes 31 and
    // -3 becomes 0.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, std::clamp(picture.hotspotX, 0, picture.width - 1),
                                               std::clamp(picture.hotspotY, 0, picture.height - 1));
    SDL_FreeSurface(surface);
    if (!cursor)
        TESK_LOG << "pointer picture: " << SDL_GetError() << '\n';
    return cursor;
}

// Multiplies before dividing, so 3 sixtieths give 50 ms; a single one is rounded down to 16 ms.
uint32_t StepMs(const tesk::CursorFrames::Step& step)
{
    // A step of 0 still lasts one sixtieth, so the animation cannot spin.
    return std::max<uint32_t>(step.jiffies, 1) * 1000 / kJiffiesPerSecond;
}

} // namespace

SdlPointers::~SdlPointers()
{
    for (auto& [id, pointer] : mPointers)
        for (SDL_Cursor* cursor : pointer.cursors)
            if (cursor)
                SDL_FreeCursor(cursor);
}

uint32_t SdlPointers::Add(Pointer pointer)
{
    // Handles count up from 1, which leaves 0 free to mean no pointer.
    const uint32_t id = mNext++;
    mPointers.emplace(id, std::move(pointer));
    return id;
}

uint32_t SdlPointers::Create(SystemCursor shape)
{
    Pointer pointer;
    pointer.cursors.push_back(SDL_CreateSystemCursor(SdlShapeOf(shape)));
    return Add(std::move(pointer));
}

uint32_t SdlPointers::Create(const tesk::CursorFrames& frames)
{
    Pointer pointer;
    // A picture that fails still takes its place, as null, because the steps refer to pictures by
    // index.
    for (const auto& picture : frames.pictures)
        pointer.cursors.push_back(MakeColourCursor(picture));
    pointer.steps = frames.steps;
    return Add(std::move(pointer));
}

void SdlPointers::ShowStep(const Pointer& pointer)
{
    // A pointer without steps shows its first picture. An index past the end, or a null cursor,
    // hides the pointer instead.
    const size_t picture = pointer.steps.empty() ? 0 : pointer.steps[mStep].picture;
    SDL_Cursor* cursor = picture < pointer.cursors.size() ? pointer.cursors[picture] : nullptr;
    if (cursor) {
        SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void SdlPointers::Set(uint32_t id)
{
    auto found = mPointers.find(id);
    if (found == mPointers.end()) {
        // Forgetting the shown handle lets a later Set of that same pointer get past the equality
        // test below.
        mShown = 0;
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // Setting the pointer already shown must not start its animation over.
    if (id == mShown)
        return;
    mShown = id;
    mStep = 0;
    mStepStart = SDL_GetTicks();
    ShowStep(found->second);
}

void SdlPointers::Destroy(uint32_t id)
{
    auto found = mPointers.find(id);
    if (found == mPointers.end())
        return;
    // The shown cursor is replaced before it is freed, and Animate no longer finds it.
    if (id == mShown) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        mShown = 0;
    }
    for (SDL_Cursor* cursor : found->second.cursors)
        if (cursor)
            SDL_FreeCursor(cursor);
    mPointers.erase(found);
}

void SdlPointers::Animate(uint32_t nowMs)
{
    auto found = mPointers.find(mShown);
    if (found == mPointers.end() || found->second.steps.size() < 2)
        return;
    const Pointer& pointer = found->second;
    const uint32_t lasts = StepMs(pointer.steps[mStep]);
    // The unsigned difference stays right when the tick counter wraps round.
    if (nowMs - mStepStart < lasts)
        return;
    // Adds the step's length instead of taking the present time, so lateness does not pile up: a
    // 50 ms step begun at 1000 and polled at 1060 makes the next begin at 1050. Polled at 1200,
    // the next begins at 1200.
    mStepStart += lasts;
    // A long stall does not replay every missed step.
    if (nowMs - mStepStart >= lasts)
        mStepStart = nowMs;
    mStep = (mStep + 1) % pointer.steps.size();
    ShowStep(pointer);
}

} // namespace Fendle
