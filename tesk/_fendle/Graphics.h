// Fendle::Graphics: the nested 2D drawing context over the renderer, with lazy clip and translation.
#pragma once

#include "tesk/core/Color.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/render/Render.h"

namespace Fendle {

class Font;
class Image;

class Graphics {
public:
    // A root context; a null renderer means the shared renderer that draws nothing.
    explicit Graphics(tesk::Render* render);
    // A nested context: the parent's renderer, font, colour and draw mode, translation
    // (0, 0), and the parent's clip expressed in the parent's drawing space.
    explicit Graphics(Graphics& parent);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    // Sets (does not add) the translation; returns the previous one.
    TPoint<int> SetTranslation(int x, int y);
    // The clip becomes the part of the rectangle inside the clip the context started with.
    void SetClipRect(const TRect<int>& rect);
    Ovek::Color ExchangeColor(const Ovek::Color& color);
    void ApplyClip();

    void SetColor(const Ovek::Color& color) { mColor = color; }
    const Ovek::Color& GetColor() const { return mColor; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    tesk::Render* GetRender() const { return mRender; }
    Graphics* GetParent() const { return mParent; }
    const TRect<int>& GetClipRect() const { return mClipRect; }
    int GetTransX() const { return mTransX; }
    int GetTransY() const { return mTransY; }
    bool IsClipApplied() const { return mClipApplied; }

    void FillRect(int x, int y, int w, int h);
    void DrawRect(float x, float y, float w, float h);
    void DrawRect(int x, int y, int w, int h);
    void DrawLine(float x1, float y1, float x2, float y2);
    void DrawImageSrc(Image* image, int x, int y, const TRect<int>& source, bool centred);
    void DrawImageStretched(Image* image, const TRect<int>& destination, const TRect<int>& source);
    void DrawImage(Image* image, int x, int y, bool centred = false);
    void DrawImageInRect(Image* image, int x, int y, int w, int h);
    void DrawImageTransformed(Image* image, const Transform2D& transform, const TRect<int>& source,
                              bool centred);

    // Text (file Graphics.Text.cpp). Flags: bits 0-1 horizontal alignment (0 centre, 1 and 3
    // left, 2 right); 4 top, 8 bottom, 16 baseline, none of them centre; 4096 measure only.
    void DrawString(const nstd::string& text, int x, int y);
    void DrawString(const char* text, int length, int x, int y);
    void DrawString(const char* text, int length, float x, float y);
    static int GetTabWidth(const Font& font);
    static int MeasureTextLine(const Font& font, const char* text, int length, int flags, int& wrap);
    static int ParseColorCode(const char* text, int available, uint32_t& color, uint32_t oldColor);
    // wrap: the wrap width in (null or -1 for none), the bytes the line takes out.
    int DrawTextLine(const char* text, int length, int x, int y, const Ovek::Color& base, int flags,
                     uint32_t oldColor, int* wrap);
    int DrawColoredString(const char* text, int length, int x, int y, const Ovek::Color& color, int flags);
    TRect<int> DrawTextBlock(const char* text, int length, int x, int y, const Ovek::Color& color, int flags,
                             int wrapWidth, const Transform2D& transform, int lineSpacing);
    int DrawStringAligned(const TRect<int>& rect, const char* text, int lineSpacing, int alignment);

    // The source rectangle of the image's current cel (its animation at the clock's time).
    static TRect<int> CurrentCel(Image* image);

private:
    void UndoClip();
    bool ClipEmpty() const { return mClipRect.mWidth <= 0 || mClipRect.mHeight <= 0; }
    bool CanDrawText() const { return mFont != nullptr && mColor.a > 0 && !ClipEmpty(); }
    int LineBaseline(int y, int flags) const;
    // Draws bytes [start, end) of a line at the pen, advancing it.
    void DrawRun(const char* text, int start, int end, int x, int y, int& advance, uint32_t& previous);

    tesk::Render* mRender;
    Graphics* mParent = nullptr;
    Font* mFont = nullptr;
    Ovek::Color mColor = Ovek::kOpaqueWhite;
    int mDrawMode = 0;
    int mTransX = 0, mTransY = 0;
    TRect<int> mClipRect;
    TRect<int> mInheritedClip;
    bool mClipApplied = false;
};

// Scoped: applies the context's clip and writes its colour and draw mode into the
// renderer; the renderer's previous colour and draw mode come back at the end.
class RenderStateGuard {
public:
    explicit RenderStateGuard(Graphics& graphics);
    RenderStateGuard(const RenderStateGuard&) = delete;
    RenderStateGuard& operator=(const RenderStateGuard&) = delete;
    ~RenderStateGuard() { Restore(); }
    tesk::Render* Restore();

private:
    tesk::Render* mRender;
    Ovek::Color mSavedColor;
    int mSavedDrawMode;
    bool mRestored = false;
};

// Saves and restores a renderer's state words for code that draws without a context.
class RenderStateSaver {
public:
    void Save(tesk::Render* render);
    void Restore();

private:
    tesk::Render* mRender = nullptr;
    tesk::RenderState mState;
};

} // namespace Fendle
