// The desktop back end over SDL2: window, input, focus, screen modes, pointer, clipboard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tesk/_platform/SdlPointers.h"
#include "tesk/_platform/WindowBackend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace Fendle {

// The modifiers that turn keys into commands: Ctrl, and the left Alt only. The right Alt is
// AltGr on most European layouts, where it types characters such as "@" and "{".
struct SdlCommandModifiers {
    void Track(int sdlKey, bool down);
    // Typed text is taken unless a command modifier is held.
    bool TypesText() const { return !ctrl && !alt; }
    bool ctrl = false;
    bool alt = false;
};

class SdlBackend : public WindowBackend {
public:
    // False when SDL's video cannot start (no display), or starts only on a driver that
    // shows nothing which the environment did not name.
    static bool Available();

    SdlBackend();
    ~SdlBackend() override;

    bool CreateMainWindow(const char* title, int width, int height, bool fullScreen) override;
    void DestroyMainWindow() override;
    bool HasWindow() const override { return mWindow != nullptr; }
    void ShowWindow(Show how) override;
    bool IsShownMinimized() const override;
    bool IsActiveWindow() const override;
    TRect<int> WorkArea() const override;
    bool DesktopSize(int& width, int& height) const override;
    void ClientSize(int& width, int& height) const override;
    void MoveWindow(int x, int y) override;
    void PumpEvents(const Emit& emit) override;
    bool ClosePending() override;
    void SetCapture(bool captured) override;
    bool PointerInWindow(int& x, int& y) const override;
    void WarpPointer(int x, int y) override;
    void ConfinePointer(const TRect<int>* rect) override;
    uint32_t CreatePointer(SystemCursor shape) override { return mPointers->Create(shape); }
    uint32_t CreatePointer(const tesk::CursorFrames& frames) override { return mPointers->Create(frames); }
    void SetPointer(uint32_t pointer) override { mPointers->Set(pointer); }
    void DestroyPointer(uint32_t pointer) override { mPointers->Destroy(pointer); }
    void SetClipboard(const std::string& text) override;
    std::string GetClipboard() override;
    int MessageBox(const char* text, const char* caption, unsigned flags) override;
    ScreenSaver QueryScreenSaver() override;
    bool LastInputTime(uint32_t&) override { return false; }
    // Streams the frame into a texture and shows it: at its destination in a window,
    // scaled to fit with bars in full screen, or stretched over the screen when asked.
    void PresentFrame(const Frame& frame) override;
    void SetFullScreenFill(bool fill) override;
    void* NativeWindow() override { return mWindow; }

private:
    bool DisplayLost();
    bool WindowLost();
    void TakeFocusLeftBehind();
    static bool CallWaitingOnServer(void (*call)(void*), void* data);
    void Translate(const SDL_Event& event, const Emit& emit);
    void TranslateWindowEvent(const SDL_Event& event, const Emit& emit);
    bool ScalesFrame() const;
    bool Stretches() const { return mFill && ScalesFrame(); }
    void StretchedToFrame(int& x, int& y) const;
    void ApplyFullScreenFit();
    bool PresentScaled(const Frame& frame);

    std::unique_ptr<SdlPointers> mPointers = std::make_unique<SdlPointers>();
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    // The part of the frame that is shown, as the texture was made for it.
    int mSourceWidth = 0;
    int mSourceHeight = 0;
    // Full screen: the frame scaled to its size on the screen.
    SDL_Texture* mScaled = nullptr;
    int mScaledWidth = 0;
    int mScaledHeight = 0;
    std::vector<uint32_t> mScaleRows;
    // The screen's size when its bars were last cleared, and the frames since.
    int mClearedWidth = 0;
    int mClearedHeight = 0;
    unsigned mFramesSinceClear = 0;
    bool mFullScreen = false;
    bool mFill = false;
    SdlCommandModifiers mModifiers;
};

// The virtual-key code of an SDL key code; 0 when it has none.
uint32_t VirtualKeyOf(int sdlKey);

} // namespace Fendle
