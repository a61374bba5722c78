// The graphics device's value types: result codes, formats, states, the pre-transformed vertex, caps and modes.
#pragma once

#include <cstdint>

namespace tesk::gfx {

// Results of device calls; failures are negative so that "failed" is one test.
enum Result : int32_t {
    kOk = 0,
    kErrDeviceLost = -1,     // the device cannot draw now; wait
    kErrDeviceNotReset = -2, // the device can be set up again
    kErrInvalidCall = -3,
    kErrOutOfMemory = -4,
    kErrNotAvailable = -5,
};
inline bool Failed(Result r) { return r < 0; }

// Pixel formats; the numbers are the ones the engine's format ranking uses.
enum Format : int32_t {
    kFmtUnknown = 0,
    kFmtR8G8B8 = 20,
    kFmtA8R8G8B8 = 21,
    kFmtX8R8G8B8 = 22,
    kFmtR5G6B5 = 23,
    kFmtX1R5G5B5 = 24,
    kFmtA1R5G5B5 = 25,
};

enum PrimitiveType : int32_t {
    kPrimLineList = 2,
    kPrimTriangleStrip = 5,
    kPrimTriangleFan = 6,
};

enum RenderState : int32_t {
    kRsAlphaBlendEnable,
    kRsSrcBlend,        // a Blend
    kRsDestBlend,       // a Blend
    kRsColorWriteMask,  // bit 0 red, 1 green, 2 blue, 3 alpha
    kRsTextureFactor,   // 0xAARRGGBB constant of the texture stages
    kRsLighting,        // accepted; pre-transformed vertices are never lit
    kRsDitherEnable,    // accepted; the device never dithers
    kRsSpecularEnable,  // accepted; no specular colour exists
    kRsCullMode,        // accepted; 2D triangles are never culled
    kRsZEnable,         // accepted; there is no depth buffer
    kRsZWriteEnable,
    kRsCount
};

enum Blend : int32_t {
    kBlendZero = 1,
    kBlendOne,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDestColor,
    kBlendInvDestColor,
};

enum TextureStageState : int32_t {
    kTssColorOp,
    kTssColorArg1,
    kTssColorArg2,
    kTssAlphaOp,
    kTssAlphaArg1,
    kTssAlphaArg2,
    kTssTexCoordIndex, // 0 or 1: which coordinate pair of the vertex the stage reads
    kTssAddressU,      // an Address
    kTssAddressV,
    kTssMinFilter,     // a Filter
    kTssMagFilter,
    kTssMipFilter,
    kTssCount
};

enum TextureOp : int32_t {
    kTopDisable = 1,
    kTopSelectArg1,
    kTopSelectArg2,
    kTopModulate,
    kTopAdd,
    kTopLerpFactor, // factor x arg1 + (1 - factor) x arg2, the texture factor per channel
};

enum TextureArg : int32_t {
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaFactor = 3,
};

enum Address : int32_t { kAddressWrap = 1, kAddressClamp = 3 };
enum Filter : int32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };

// How many texture stages the device runs.
inline constexpr int kMaxStages = 3;

// The one vertex layout: positions already in target pixels (pixel centres on integers),
// z and rhw carried but unused, a diffuse colour and two texture coordinate pairs. 36 bytes.
struct Vertex
{
    float x, y, z, rhw;
    uint32_t color; // 0xAARRGGBB
    float u0, v0, u1, v1;
};
static_assert(sizeof(Vertex) == 36);

struct Rect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct Viewport
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct DisplayMode
{
    int32_t width = 0, height = 0;
    int32_t refreshRate = 0;
    Format format = kFmtUnknown;
};

struct AdapterIdentifier
{
    char driver[64] = {};
    char description[128] = {};
    uint32_t vendorId = 0, deviceId = 0;
    uint16_t version[4] = {};
};

struct Caps
{
    bool texturePow2 = false;         // texture sides must be powers of two
    bool textureAlphaPalette = false; // palettised textures with alpha exist
    int32_t maxTextureWidth = 0, maxTextureHeight = 0;
    int32_t maxTextureAspect = 0;     // 0: no limit
    bool presentWaitsForVBlank = false; // Present can wait for the vertical blank
};

enum SwapEffect : int32_t { kSwapCopy = 3, kSwapCopyVSync = 4 };
enum PresentInterval : int32_t { kIntervalDefault = 0, kIntervalOne = 1, kIntervalImmediate = -1 };

struct PresentParameters
{
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = kFmtUnknown;
    int32_t backBufferCount = 1;
    SwapEffect swapEffect = kSwapCopy;
    void* window = nullptr;
    bool windowed = true;
    int32_t refreshRate = 0;
    PresentInterval interval = kIntervalDefault;
};

// Texture usage and pool.
enum Usage : int32_t { kUsageNone = 0, kUsageRenderTarget = 1 };
enum Pool : int32_t { kPoolDefault = 0, kPoolManaged = 1 };

// Lock flags.
enum LockFlags : int32_t { kLockNone = 0, kLockReadOnly = 0x10 };

struct LockedRect
{
    int32_t pitch = 0; // bytes per row
    void* bits = nullptr;
};

} // namespace tesk::gfx
