// The renderer over the graphics device: construction, capabilities, display-mode choice, set-up and cleanup.
#include "tesk/_platform/swdevice/D3DInterface.h"

#include "tesk/_fendle/Image.h"
#include "tesk/core/Debug.h"
#include "tesk/misc/AppProps.h"

#include <cstdio>
#include <numeric>

namespace Fendle {

using namespace tesk::gfx;

namespace {

// Texture limits never exceed this, whatever the device reports.
constexpr int kTextureLimit = 1024;
// Limits assumed when the device reports no maximum texture size.
constexpr int kFallbackTextureSize = 64;

// Uppercase digits without prefix or leading zeros, so 0x1A2B becomes "1A2B". Device keys, and the
// property lists they are looked up in, depend on this form.
nstd::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return nstd::string(text);
}

// An empty part counts as not found; a plain find would report it at position 0 of every text. The
// search is case-sensitive.
bool Contains(const nstd::string& text, const nstd::string& part)
{
    return !part.empty() && std::string_view(text.c_str()).find(part.c_str()) != std::string_view::npos;
}

} // namespace

// The caller gets an object even when set-up of the interface failed; the failure shows in
// mErrorText, not as a null pointer.
D3DInterface* D3DInterface::Create(std::unique_ptr<System> system)
{
    return new D3DInterface(std::move(system));
}

D3DInterface::D3DInterface(std::unique_ptr<System> system) : mSystem(std::move(system))
{
    TESK_LOG << " !! D3DInterface::D3DInterface()\n";
    // Without a system there is no texture manager either, which is why the destructor tests for
    // one and FindDesktopMode tests mSystem before using it.
    if (!mSystem) {
        mErrorText = "Can't create D3D8 interface";
        TESK_LOG << mErrorText.c_str();
        return;
    }
    AdapterIdentifier id;
    mSystem->GetAdapterIdentifier(&id);
    TESK_LOG << " D3D Driver: " << id.driver << '\n';
    TESK_LOG << " Description: " << id.description << '\n';
    TESK_LOG << " VendorId: " << id.vendorId << '\n';
    TESK_LOG << " DeviceId: " << id.deviceId << '\n';
    TESK_LOG << " Version: " << id.version[0] << "." << id.version[1] << "." << id.version[2] << "."
             << id.version[3] << '\n';
    // Vendor and device in hexadecimal, joined by a colon, for example "1A2B:3C4". It must be set
    // before ReadFpsByDevice, which searches for it.
    mDeviceKey = Hex(id.vendorId) + ":" + Hex(id.deviceId);
    ReadFpsByDevice(tesk::AppProps::Instance());
    // The callback routes the texture manager's device errors into mErrorText. It captures this
    // object, so it must not be called after the object is gone.
    mTextureManager = new tesk::TextureManagerDX8(
        [this](Result r, const char* text) { return CheckResult(r, text); });
    if (ReadCaps()) {
        Image::AddGlobalListener(this);
    } else {
        mErrorText = "Can't setup TexturesManager";
    }
}

// Also fine after Cleanup: ReleaseDevice returns at once when the device is already gone.
D3DInterface::~D3DInterface()
{
    // Textures go before the device they were made on.
    if (mTextureManager)
        mTextureManager->ReleaseAll();
    ReleaseDevice();
}

// Looks the device key up in two property lists. The 20 list is read last, so it wins for a device
// named in both. Setup turns the number into a frame period in full screen.
void D3DInterface::ReadFpsByDevice(const Ovek::AnyProperties* props)
{
    if (!props)
        return;
    if (Contains(props->GetString("Render.25FSFpsByDevice", ""), mDeviceKey))
        mFsFpsByDevice = 25;
    if (Contains(props->GetString("Render.20FSFpsByDevice", ""), mDeviceKey))
        mFsFpsByDevice = 20;
}

// Copies the device's texture limits into the texture manager, bounded by kTextureLimit. When the
// caps cannot be read it returns false and leaves the manager's limits as they were.
bool D3DInterface::ReadCaps()
{
    Caps caps;
    if (Failed(mSystem->GetDeviceCaps(&caps))) {
        TESK_LOG << " !! Can't get device caps\n";
        return false;
    }
    tesk::TextureManager& tm = *mTextureManager;
    tm.mPow2 = caps.texturePow2;
    tm.mMaxWidth = caps.maxTextureWidth;
    tm.mMaxHeight = caps.maxTextureHeight;
    tm.mMaxAspect = caps.maxTextureAspect;
    tm.mMinWidth = tm.mMinHeight = 1;
    // A maximum width of 0 means the device gave no limit. Minimum and maximum then both become 64
    // and the aspect 1, so 64x64 is the one size allowed.
    if (tm.mMaxWidth == 0) {
        tm.mMaxWidth = tm.mMaxHeight = tm.mMinWidth = tm.mMinHeight = kFallbackTextureSize;
        tm.mMaxAspect = 1;
    }
    tm.mMaxWidth = std::min(tm.mMaxWidth, kTextureLimit);
    tm.mMaxHeight = std::min(tm.mMaxHeight, kTextureLimit);
    // An aspect of 0 means no limit. 1024 has the same effect, since no texture within the size
    // limit can be more stretched than 1024x1.
    if (tm.mMaxAspect == 0)
        tm.mMaxAspect = kTextureLimit;
    mFiltering = false;
    TESK_LOG << " gMaxTextureWidth = " << tm.mMaxWidth << '\n';
    TESK_LOG << " gMaxTextureHeight = " << tm.mMaxHeight << '\n';
    TESK_LOG << " gMinTextureWidth = " << tm.mMinWidth << '\n';
    TESK_LOG << " gMinTextureHeight = " << tm.mMinHeight << '\n';
    TESK_LOG << " gTextureSizeMustBePow2 = " << tm.mPow2 << '\n';
    TESK_LOG << " gMaxTextureAspectRatio = " << tm.mMaxAspect << '\n';
    // Clears the bits worth 2 and 4 when the device has no palettes with alpha, and leaves the
    // other optional formats as they are.
    if (!caps.textureAlphaPalette)
        tm.mOptionalFormats &= ~6;
    return true;
}

// Returns true when the call FAILED, so callers can write "if (CheckResult(...)) return". A
// failure replaces mErrorText with the text and the code in hexadecimal; success leaves an earlier
// message in place.
bool D3DInterface::CheckResult(Result result, const char* text)
{
    if (!Failed(result))
        return false;
    char code[32];
    std::snprintf(code, sizeof code, "DIRECTX_ERR_%x", uint32_t(result));
    mErrorText = nstd::string(text) + ": " + code;
    return true;
}

// Orders formats by preference. Setup demands at least 4, which admits the three formats with
// eight bits for each colour, and ScanModes skips modes ranked below the desktop's. An unlisted
// format ranks 0.
int D3DInterface::FormatRank(Format format)
{
    switch (format) {
    case kFmtR8G8B8: return 6;
    case kFmtX8R8G8B8: return 5;
    case kFmtA8R8G8B8: return 4;
    case kFmtA1R5G5B5: return 3;
    case kFmtX1R5G5B5: return 2;
    case kFmtR5G6B5: return 1;
    default: return 0;
    }
}

// Records the desktop mode and also takes it as the full-screen mode, which ScanModes may then
// replace. Returns false without a system, so Setup can use mSystem freely after it succeeds.
bool D3DInterface::FindDesktopMode()
{
    DisplayMode mode;
    if (!mSystem || Failed(mSystem->GetAdapterDisplayMode(&mode)) || mode.format == kFmtUnknown) {
        // Without a system, the message from the constructor stays, as it names the real cause.
        if (mSystem) {
            TESK_LOG << " !! Can't determine desktop video mode\n";
            mErrorText = "Can't determine desktop video mode";
        }
        return false;
    }
    // Reduces the size to its shape: 1920x1080 has the divisor 120 and gives 16:9. The divisor is
    // 0 only when both sides are 0, hence the test before dividing.
    const int g = std::gcd(mode.width, mode.height);
    mDesktopWidth = mModeWidth = mode.width;
    mDesktopHeight = mModeHeight = mode.height;
    mDesktopAspectW = mModeAspectW = g ? mode.width / g : 0;
    mDesktopAspectH = mModeAspectH = g ? mode.height / g : 0;
    mDesktopFormat = mFullScreenFormat = mode.format;
    TESK_LOG << "Desktop " << mDesktopWidth << " x " << mDesktopHeight << " [" << mDesktopAspectW << ":"
             << mDesktopAspectH << "]\n";
    return true;
}

// Looks for the display mode that suits the logical size. If the logical screen has the desktop's
// shape, a mode must match its size exactly and the best format wins; otherwise the height must
// match and the width is judged by how much it adds.
void D3DInterface::ScanModes()
{
    const int count = mSystem->GetAdapterModeCount();
    TESK_LOG << "==mD3D8->EnumAdapterModes[" << count << "]\n";
    const bool sameAspect = mLogicalAspectW == mDesktopAspectW && mLogicalAspectH == mDesktopAspectH;
    const int desktopRank = FormatRank(mDesktopFormat);
    DisplayMode best;
    int bestRank = -1;
    // The largest unsigned value, so the first acceptable mode beats it.
    unsigned bestExcess = ~0u;
    for (int i = 0; i < count; ++i) {
        DisplayMode m;
        if (Failed(mSystem->EnumAdapterModes(i, &m)) || FormatRank(m.format) < desktopRank)
            continue;
        const int rank = FormatRank(m.format);
        bool better = false;
        if (sameAspect) {
            better = m.width == mLogicalWidth && m.height == mLogicalHeight && rank > bestRank;
        } else if (m.height == mLogicalHeight && mDesktopWidth > 0 && mLogicalHeight > 0) {
            // The width that shows the logical screen undistorted on a monitor of the desktop's shape.
            const unsigned needed = unsigned(mLogicalWidth) * unsigned(m.width) * unsigned(mDesktopHeight) /
                                    (unsigned(mLogicalHeight) * unsigned(mDesktopWidth));
            // For logical 800x600 on a 1920x1080 desktop, a 1280x600 mode needs 800 * 1280 * 1080
            // / (600 * 1920) = 960, which is 160 in excess and accepted. A 1024x600 mode needs
            // 768, less than the logical 800, and is refused.
            if (needed >= unsigned(mLogicalWidth) && needed <= unsigned(mDesktopWidth)) {
                const unsigned excess = needed - unsigned(mLogicalWidth);
                // The smallest excess wins, and the format rank decides between equal ones.
                better = excess < bestExcess || (excess == bestExcess && rank > bestRank);
                if (better)
                    bestExcess = excess;
            }
        }
        if (better) {
            best = m;
            bestRank = rank;
            TESK_LOG << "           -----> Mode : " << m.width << "x" << m.height << " Format=" << int(m.format) << '\n';
        }
    }
    // The fields change just for an exact match on a desktop of the same shape; otherwise they
    // keep the desktop's values from FindDesktopMode.
    if (sameAspect && bestRank >= 0) {
        const int g = std::gcd(best.width, best.height);
        mModeWidth = best.width;
        mModeHeight = best.height;
        mModeAspectW = best.width / g;
        mModeAspectH = best.height / g;
        mFullScreenFormat = best.format;
    }
}

// Starts from a fresh struct, so nothing from an earlier set-up carries over. BeginFrame later
// reads the windowed flag from here.
void D3DInterface::FillPresentParams(bool windowed)
{
    PresentParameters& pp = mPresentParams;
    pp = PresentParameters();
    // The display mode never changes here: the window's back end scales the frame onto the
    // desktop, so the back buffer keeps the logical size in full screen too.
    pp.backBufferWidth = mLogicalWidth;
    pp.backBufferHeight = mLogicalHeight;
    pp.backBufferFormat = mDesktopFormat;
    pp.backBufferCount = 1;
    pp.swapEffect = mVSync ? kSwapCopyVSync : kSwapCopy;
    pp.window = mWindow;
    pp.windowed = windowed;
    pp.refreshRate = 0;
    pp.interval = windowed ? kIntervalDefault : (mVSync ? kIntervalOne : kIntervalImmediate);
    TESK_LOG << "Mode Fullscreen=" << !windowed << " Resolution=" << pp.backBufferWidth << "x"
             << pp.backBufferHeight << " Format=" << int(pp.backBufferFormat) << '\n';
}

// The order matters: the desktop mode supplies the back buffer's format, the format is checked
// before a device is made, and textures and buffers need the device. mDeviceReady is set at the
// very end, after every step that can fail.
int D3DInterface::Setup(void* window, int width, int height, bool windowed, const Ovek::AnyProperties* props)
{
    RenderPredraw::Setup(window, width, height, windowed, props);
    mWindow = window;
    if (!FindDesktopMode())
        return RESULT_DISPCHANGE_FAIL;
    ScanModes();
    FillPresentParams(windowed);
    if (FormatRank(mPresentParams.backBufferFormat) < 4) {
        mErrorText = "Please set your desktop color depth to 32 bit";
        return RESULT_INVALID_COLORDEPTH;
    }
    // An earlier device has to be released, through Cleanup, before Setup runs again.
    TESK_ASSERT(!mDevice);
    if (CheckResult(mSystem->CreateDevice(mPresentParams, &mDevice), "Can't create D3D device"))
        return RESULT_DISPCHANGE_FAIL;
    Textures()->SetDevice(mDevice.get());
    SetBackBufferSize(mPresentParams.backBufferWidth, mPresentParams.backBufferHeight);
    // The period is in whole milliseconds: 25 frames a second give 40, and 20 give 50.
    if (!windowed && mFsFpsByDevice > 0)
        mFramePeriod = 1000 / mFsFpsByDevice;
    FitViewport(false);
    if (!CreateBuffers())
        return RESULT_DISPCHANGE_FAIL;
    // A device whose Present cannot wait for the vertical blank reports vertical sync off,
    // so the frame loop paces itself with sleeps instead of spinning.
    Caps caps;
    if (Failed(mSystem->GetDeviceCaps(&caps)) || !caps.presentWaitsForVBlank)
        mVSync = false;
    mWindowed = windowed;
    mDeviceReady = true;
    mSetupAttempts = 0;
    return RESULT_OK;
}

// Creates the fixed-size vertex and index buffers that UnlockBuffers fills, binds each as soon as
// it exists, and sets the render states that BeginFrame does not set again.
bool D3DInterface::CreateBuffers()
{
    if (Failed(mDevice->GetBackBuffer(&mBackBufferSurface)) || !mBackBufferSurface)
        return false;
    if (CheckResult(mDevice->CreateVertexBuffer(kVertexCount, &mVertexBuffer), "Can't create D3D vertex buffer"))
        return false;
    mDevice->SetRenderState(kRsLighting, 0);
    mDevice->SetStreamSource(mVertexBuffer.get());
    if (CheckResult(mDevice->CreateIndexBuffer(kIndexCount, &mIndexBuffer), "Can't create D3D index buffer"))
        return false;
    mDevice->SetIndices(mIndexBuffer.get());
    mDevice->SetRenderState(kRsDitherEnable, 0);
    mDevice->SetRenderState(kRsSpecularEnable, 0);
    mDevice->SetRenderState(kRsCullMode, 1);
    // Both sampling stages clamp: a crossfade's second texture must not wrap at tile edges.
    for (int stage = 0; stage < 2; ++stage) {
        mDevice->SetTextureStageState(stage, kTssAddressU, kAddressClamp);
        mDevice->SetTextureStageState(stage, kTssAddressV, kAddressClamp);
    }
    return true;
}

// Unbinds the buffers before freeing them and destroys the device last, as the surfaces and
// buffers were made by it. The back buffer pointer is merely cleared. A second call does nothing.
void D3DInterface::ReleaseDevice()
{
    if (!mDevice)
        return;
    mOwnTargetSurface.reset();
    mTargetSurface = nullptr;
    mDevice->SetStreamSource(nullptr);
    mDevice->SetIndices(nullptr);
    mVertexBuffer.reset();
    mIndexBuffer.reset();
    mBackBufferSurface = nullptr;
    if (mTextureManager)
        Textures()->SetDevice(nullptr);
    mDevice.reset();
}

// The base class cleans up first, while the device still exists. Afterwards mDevice is null, as
// Setup requires.
void D3DInterface::Cleanup()
{
    RenderPredraw::Cleanup();
    ReleaseDevice();
}

} // namespace Fendle
