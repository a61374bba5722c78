// tesk::Render: the drawing interface with its state, transform and clip stacks, frames and viewport fitting.
#pragma once

#include "tesk/_fendle/ImageListener.h"
#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"
#include "tesk/render/RenderState.h"
#include "tesk/render/Transform2D.h"
#include "tesk/render/TriVertex.h"

#include <cstdint>
#include <memory>
#include <thread>

namespace Fendle {
class Image;
}
namespace Ovek {
class AnyProperties;
}

namespace tesk {

class Cursor;
class TextureManager;

// Primitive codes: bits 0-3 the kind, then flags; grids carry columns - 1 and rows - 1.
enum PrimitiveCode : uint32_t {
    kPrimLineList = 1,
    kPrimLineStrip = 2,
    kPrimFan = 5,
    kPrimQuads = 6,
    kPrimGrid = 7,
    kPrimKindMask = 15,
    kPrimStateColor = 0x10,     // every vertex takes the state colour
    kPrimTintColor = 0x20,      // vertex colour times the state colour
    kPrimUntextured = 0x40,
    kPrimPixelCoords = 0x200,   // first pixel-coordinate pair
    kPrimSecondPixels = 0x400,  // second pixel-coordinate pair feeds the second texture
    kPrimGridColsShift = 12,
    kPrimGridRowsShift = 20,
};

// Codes in use.
inline constexpr uint32_t kCodeImageQuad = 0x216;
inline constexpr uint32_t kCodeCrossfadeQuad = 0x616;
inline constexpr uint32_t kCodeFillRect = 0x56;
inline constexpr uint32_t kCodeRectOutline = 0x52;
inline constexpr uint32_t kCodeLine = 0x51;

// Depth of both stacks; pushes beyond it are counted, not stored.
inline constexpr int kRenderStackDepth = 32;

class Render : public RenderState, public Fendle::ImageListener {
public:
    // A material tells the device how a batch's textures combine; the device implements
    // the two kinds (plain textured drawing and the two-texture crossfade).
    class Material {
    public:
        enum Kind : int { kPlain = 0, kCrossfade = 1 };
        explicit Material(Kind kind) : mKind(kind) {}
        Kind GetKind() const { return mKind; }

    private:
        Kind mKind;
    };

    enum DrawCallFlags : uint32_t {
        kCallModeMask = 15,
        kCallFiltering = 0x10,
        kCallHasColor = 0x20,
        kCallTexShift = 6,
        kCallTexMask = 0xC0,
        kCallStageShift = 8,  // one bit per stage: the stage reads the second pixel pair
    };

    struct DrawCall
    {
        const Material* mMaterial = nullptr;
        Fendle::Image* mImages[2] = {nullptr, nullptr};
        uint32_t mFlags = 0;
        uint16_t mTiles[2] = {0, 0};
        uint32_t mColor = 0;

        DrawCall() = default;
        DrawCall(Fendle::Image* image, const Material* material);
        void SetCrossfade(Fendle::Image* second);
        void SetColor(uint32_t color);
        int NumTextures() const { return int((mFlags & kCallTexMask) >> kCallTexShift); }
        // Whether the stage reads the second pixel-coordinate pair.
        bool StageReadsSecondPair(int stage) const { return (mFlags >> (kCallStageShift + stage)) & 1; }
    };

    enum ResultCode : int {
        RESULT_OK = 0,
        RESULT_FAIL,
        RESULT_DD_CREATE_FAIL,
        RESULT_SURFACE_FAIL,
        RESULT_EXCLUSIVE_FAIL,
        RESULT_INVALID_COLORDEPTH,
        RESULT_DISPCHANGE_FAIL,
        RESULT_UNKNOWN,
    };

    struct ClipEntry
    {
        RenderState mState;
        int mTransformIndex = -1;
        Fendle::TRect<int> mRect;
    };

    // Statistics counters read (and zeroed) by the statistics overlay: two groups of six,
    // the plain material's batches first, then the crossfade's. Each group counts, per
    // drawn batch, the batch, its primitives, vertices and indices, and the pixel area its
    // triangles cover (64 bits, low word first).
    static constexpr int kStatCount = 12;
    enum StatCounter : int {
        kStatBatches = 0,
        kStatPrimitives = 1,
        kStatVertices = 2,
        kStatIndices = 3,
        kStatPixelsLow = 4,
        kStatPixelsHigh = 5,
        kStatGroupSize = 6,
    };

    Render();
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;
    ~Render() override;

    void OnImageDestroyed(Fendle::Image* image) override;
    void OnImageChanged(Fendle::Image* image) override;

    virtual int Setup(void* window, int width, int height, bool windowed,
                      const Ovek::AnyProperties* props);
    virtual void Cleanup();
    virtual bool BeginFrame(Fendle::Image* target, uint32_t clearColor);
    // Mask bits: 1 red, 2 green, 4 blue, 8 alpha.
    virtual void SetColorWriteMask(int unused, int mask) = 0;
    // Restricts drawing to the rectangle, in viewport pixels.
    virtual void ApplyClip(const Fendle::TRect<int>& rect) = 0;
    virtual void EndFrame(Cursor* cursor);
    // With draw off only flushes pending primitives.
    virtual void Present(bool draw, Cursor* cursor) = 0;
    // The last mouse position a drawn cursor was given, in logical pixels.
    int LastMouseX() const { return mMouseX; }
    int LastMouseY() const { return mMouseY; }
    virtual int SubmitPrimitives(const DrawCall& call, uint32_t code, int count,
                                 TriVertex* vertices) = 0;

    int DrawPrimitives(Fendle::Image* image, uint32_t code, int count, TriVertex* vertices);

    void PushTransform(const Transform2D& transform);
    void PushTranslate(float x, float y);
    int PopTransform();
    void PushClipRect(const Fendle::TRect<int>& rect, int offsetX, int offsetY);
    void PopClip();

    static void BuildQuad(const Fendle::TRect<int>& source, bool centre, float x, float y,
                          TriVertex out[4]);
    void DrawImage(Fendle::Image* image, const Fendle::TRect<int>* source, bool centre);
    void DrawImageAt(Fendle::Image* image, int x, int y, const Fendle::TRect<int>& source);
    void DrawImageScaled(Fendle::Image* image, float x, float y, const Fendle::TRect<int>* source,
                         const Fendle::TRect<int>* destination);

    Ovek::Color ExchangeColor(const Ovek::Color& color);
    void FitViewport(bool keepAspect);
    static const char* GetResultName(int code);

    // State access.
    RenderState& State() { return *this; }
    const Transform2D& TopTransform() const;
    int TransformTop() const { return mTransformTop; }
    int ClipTop() const { return mClipTop; }
    const Fendle::TRect<int>& ClipRect() const;
    bool InFrame() const { return mInFrame; }
    Fendle::Image* Target() const { return mTarget; }
    int PassCounter() const { return mPassCounter; }
    TextureManager* GetTextureManager() const { return mTextureManager; }
    const Material* DefaultMaterial() const { return &mDefaultMaterial; }
    const Material* CrossfadeMaterial() const { return &mCrossfadeMaterial; }
    const Fendle::TRect<int>& FittedViewport() const { return mFittedViewport; }
    const Fendle::TRect<int>& CurrentViewport() const { return mViewport; }
    const Fendle::TRect<int>& WindowViewport() const { return mWindowViewport; }
    const Fendle::TRect<int>& GraphicsClipRect() const { return mGraphicsClip; }
    // A size without area keeps the last aspect ratio.
    void SetBackBufferSize(int width, int height);
    int BackBufferWidth() const { return mBackWidth; }
    int BackBufferHeight() const { return mBackHeight; }
    // Whether the back buffer's aspect ratio differs from the logical one in either term.
    bool BackAspectDiffers() const { return mBackAspectW != mLogicalAspectW || mBackAspectH != mLogicalAspectH; }
    // Whether the picture is shown in a shape other than the logical one: in a window its
    // client area's (the back buffer's); in full screen the display mode's, onto which the
    // window's back end scales the frame (the back buffer's when no mode is known).
    bool ShownAspectDiffers() const
    {
        if (mWindowed || mModeAspectW <= 0 || mModeAspectH <= 0)
            return BackAspectDiffers();
        return mModeAspectW != mLogicalAspectW || mModeAspectH != mLogicalAspectH;
    }
    int LogicalAspectWidth() const { return mLogicalAspectW; }
    int LogicalAspectHeight() const { return mLogicalAspectH; }
    // Windowed mode: the logical screen fills the back buffer unscaled and is presented
    // into the given part of the window.
    void SetWindowViewport(const Fendle::TRect<int>& window);
    const Fendle::TRect<int>& PresentSource() const { return mPresentSource; }
    const Fendle::TRect<int>& PresentDest() const { return mPresentDest; }
    int WindowViewportArea() const { return mWindowViewportArea; }
    int LogicalWidth() const { return mLogicalWidth; }
    int LogicalHeight() const { return mLogicalHeight; }
    int MinFrameSleep() const { return mMinFrameSleep; }
    bool VSync() const { return mVSync; }
    bool Windowed() const { return mWindowed; }
    int FramePeriod() const { return mFramePeriod; }
    bool DeviceReady() const { return mDeviceReady; }
    int SetupAttempts() const { return mSetupAttempts; }
    const nstd::string& ErrorText() const { return mErrorText; }
    uint32_t* Statistics() { return mStats; }

protected:
    // Draws the cursor at the system mouse position mapped to logical pixels, which it
    // remembers; nothing while the window viewport has no area.
    void DrawCursorAtMouse(Cursor* cursor);

    Transform2D mTransforms[kRenderStackDepth];
    int mTransformTop = -1;
    ClipEntry mClips[kRenderStackDepth];
    int mClipTop = -1;
    bool mInFrame = false;
    Fendle::Image* mTarget = nullptr;
    std::thread::id mOwnerThread;
    int mPassCounter = 0;
    TextureManager* mTextureManager = nullptr;  // owned
    const Material mDefaultMaterial{Material::kPlain};
    const Material mCrossfadeMaterial{Material::kCrossfade};

    int mLogicalWidth = 0, mLogicalHeight = 0, mLogicalAspectW = 0, mLogicalAspectH = 0;
    int mDesktopWidth = 0, mDesktopHeight = 0, mDesktopAspectW = 0, mDesktopAspectH = 0;
    int mBackWidth = 0, mBackHeight = 0, mBackAspectW = 0, mBackAspectH = 0;
    int mModeWidth = 0, mModeHeight = 0, mModeAspectW = 0, mModeAspectH = 0;
    Fendle::TRect<int> mPresentSource, mPresentDest, mFittedViewport;
    Fendle::TRect<int> mViewport;
    Fendle::TRect<int> mWindowViewport;
    int mWindowViewportArea = 0;
    int mMouseX = 0, mMouseY = 0;
    int mMinFrameSleep = 1;
    Fendle::TRect<int> mGraphicsClip;
    bool mVSync = true;
    bool mWindowed = true;
    int mFramePeriod = 10;
    bool mDeviceReady = false;
    int mSetupAttempts = 0;
    nstd::string mErrorText;
    uint32_t mStats[kStatCount] = {};
};

// A subdivided textured quad over an image that fits one texture tile.
class Grid2dMesh {
public:
    // Rows and columns live in 8 bits of the primitive code.
    static constexpr int kMaxCells = 256;

    Ovek::Color mColor = Ovek::kOpaqueWhite;

    void SetGrid(int columns, int rows, const Fendle::TRect<float>& rect);
    void BuildVertices(TriVertex* vertices, const Fendle::TRect<float>& rect) const;
    void Draw(Render& render, Fendle::Image* image);
    int Rows() const { return mRows; }
    int Columns() const { return mColumns; }
    int VertexCount() const { return mVertexCount; }
    TriVertex* Vertices() { return mVertices.get(); }

private:
    int mRows = 0, mColumns = 0, mVertexCount = 0;
    std::shared_ptr<TriVertex[]> mVertices;
    Fendle::TRect<float> mRect;
};

} // namespace tesk
