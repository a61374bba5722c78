// The engine's graphics device interface: the system object, the device, surfaces, textures and buffers.
#pragma once

#include "tesk/_platform/swdevice/GfxTypes.h"

#include <memory>

namespace tesk::gfx {

// 32-bit pixels 0xAARRGGBB, rows of pitch bytes. Lock hands out the whole surface.
class Surface {
public:
    virtual ~Surface() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual Format GetFormat() const = 0;
    virtual Result Lock(LockedRect* out, int32_t flags) = 0;
    virtual Result Unlock() = 0;
};

// A texture of one level; its surface belongs to it.
class Texture {
public:
    virtual ~Texture() = default;
    virtual Surface* GetSurfaceLevel(int32_t level) = 0; // null for levels other than 0
    virtual Result LockRect(int32_t level, LockedRect* out, int32_t flags) = 0;
    virtual Result UnlockRect(int32_t level) = 0;
};

// Locked whole (offset 0, size 0 = everything); writing happens between Lock and Unlock.
class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    virtual Result Lock(Vertex** out) = 0;
    virtual Result Unlock() = 0;
    virtual int32_t Capacity() const = 0; // in vertices
};

class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    virtual Result Lock(uint16_t** out) = 0;
    virtual Result Unlock() = 0;
    virtual int32_t Capacity() const = 0; // in indices
};

// The drawing device. The target, textures and buffers handed in stay owned by the
// caller and must outlive their use; the back buffer belongs to the device.
class Device {
public:
    virtual ~Device() = default;

    virtual Result TestCooperativeLevel() = 0;
    virtual Result GetBackBuffer(Surface** out) = 0;
    virtual Result SetRenderTarget(Surface* target) = 0; // null: the back buffer
    virtual Surface* GetRenderTarget() = 0;

    virtual Result CreateTexture(int32_t width, int32_t height, int32_t levels, Usage usage,
                                 Format format, Pool pool, std::unique_ptr<Texture>* out) = 0;
    virtual Result CreateRenderTarget(int32_t width, int32_t height, Format format, bool lockable,
                                      std::unique_ptr<Surface>* out) = 0;
    virtual Result CreateVertexBuffer(int32_t vertices, std::unique_ptr<VertexBuffer>* out) = 0;
    virtual Result CreateIndexBuffer(int32_t indices, std::unique_ptr<IndexBuffer>* out) = 0;

    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    // Clears the viewport rectangle of the target, all four channels whatever the write mask
    // (no depth or stencil exists).
    virtual Result Clear(uint32_t color) = 0;
    virtual Result SetViewport(const Viewport& viewport) = 0;
    virtual Result GetViewport(Viewport* out) = 0;

    virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
    virtual Result GetRenderState(RenderState state, uint32_t* out) = 0;
    virtual Result SetTextureStageState(int32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual Result GetTextureStageState(int32_t stage, TextureStageState state, uint32_t* out) = 0;
    virtual Result SetTexture(int32_t stage, Texture* texture) = 0;

    virtual Result SetStreamSource(VertexBuffer* buffer) = 0;
    virtual Result SetIndices(IndexBuffer* buffer) = 0;
    // Non-indexed: primitives from the stream starting at firstVertex.
    virtual Result DrawPrimitive(PrimitiveType type, int32_t firstVertex, int32_t primitives) = 0;
    // Indexed: the indices from startIndex address the stream directly; minIndex and
    // vertexCount bound the vertices they use.
    virtual Result DrawIndexedPrimitive(PrimitiveType type, int32_t minIndex, int32_t vertexCount,
                                        int32_t startIndex, int32_t primitives) = 0;

    // Shows the back buffer. Source and destination null: the whole back buffer onto the
    // whole presentation area.
    virtual Result Present(const Rect* source, const Rect* destination) = 0;
};

// The system object: adapter 0's identity, display modes and capabilities; makes devices.
class System {
public:
    virtual ~System() = default;
    virtual Result GetAdapterIdentifier(AdapterIdentifier* out) = 0;
    virtual Result GetAdapterDisplayMode(DisplayMode* out) = 0;
    virtual int32_t GetAdapterModeCount() = 0;
    virtual Result EnumAdapterModes(int32_t index, DisplayMode* out) = 0;
    virtual Result GetDeviceCaps(Caps* out) = 0;
    virtual Result CreateDevice(const PresentParameters& params, std::unique_ptr<Device>* out) = 0;
};

// Receives every presented frame: 1024x768 (the back buffer's size) 0xAARRGGBB pixels,
// pitch in pixels, and Present's source and destination rectangles (null: the whole back
// buffer, the whole window). The platform layer shows it in its window or captures it.
using PresentHook = void (*)(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                             const Rect* source, const Rect* destination, void* context);

} // namespace tesk::gfx
