// Nine-part frames and framed colour-coded text.
#include "Gui/InfoWindow.h"

#include "Events/GameHost.h"
#include "Gui/ColoredText.h"
#include "Gui/DeveloperView.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/Debug.h"

#include <algorithm>

namespace {

// One lookup shared by the functions here, empty until SetGuiBoxLookup fills it. As a local static
// it is made on first use, whatever the start-up order.
GuiBoxLookup& BoxLookup()
{
    static GuiBoxLookup lookup;
    return lookup;
}

// Columns (or rows) of tiles of size tile that cover length; none when either is not positive.
int TileCount(int length, int tile)
{
    if (length <= 0 || tile <= 0)
        return 0;
    // Rounds up: a length of 100 with tiles of 32 gives 131 / 32 = 4.
    return (length + tile - 1) / tile;
}

} // namespace

void InfoWindow::SetImage(const boost::intrusive_ptr<Fendle::Image>& image, int left, int top, int right, int bottom,
                          bool fromEdge, bool stretch)
{
    mImage = image;
    mLeft = left;
    mTop = top;
    mRight = right;
    mBottom = bottom;
    mHalfInsets = !fromEdge;
    mStretch = stretch;
    // Without a left border the image is cut into thirds, and the other three values are replaced
    // too. An image of 48 by 30 gets 16 at the sides and 10 at top and bottom.
    if (mLeft <= 0 && mImage) {
        mLeft = mRight = mImage->GetWidth() / 3;
        mTop = mBottom = mImage->GetHeight() / 3;
    }
}

bool InfoWindow::SetBox(const nstd::string& boxId)
{
    const GuiBox box = FindGuiBox(boxId);
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    boost::intrusive_ptr<Fendle::Image> image;
    if (resources && !box.imageId.empty())
        image = resources->GetImageIfLoaded(box.imageId);
    if (!image)
        return false;
    SetImage(image, box.x, box.y, box.width, box.height, box.drawFromEdge, box.scale);
    return true;
}

// The box comes first because SetContentSize adds its borders. When SetBox fails the frame is
// still returned, and without an image Draw paints nothing.
boost::intrusive_ptr<InfoWindow> MakeBoxFrame(const nstd::string& boxId, int contentWidth, int contentHeight)
{
    boost::intrusive_ptr<InfoWindow> frame(new InfoWindow);
    frame->SetBox(boxId);
    frame->SetContentSize(contentWidth, contentHeight, true);
    return frame;
}

// Content plus borders, rounded up to an even number so that DrawAt halves it exactly. Borders of
// 10 and 10 around 101 give 2 * (122 / 2) = 122, or 2 * (112 / 2) = 112 when halved. The halve
// argument is the caller's choice and does not follow mHalfInsets.
void InfoWindow::SetContentSize(int contentWidth, int contentHeight, bool halve)
{
    const int horizontal = halve ? (mLeft + mRight) / 2 : mLeft + mRight;
    const int vertical = halve ? (mTop + mBottom) / 2 : mTop + mBottom;
    mWidth = 2 * ((horizontal + contentWidth + 1) / 2);
    mHeight = 2 * ((vertical + contentHeight + 1) / 2);
}

void InfoWindow::DrawAt(Fendle::Graphics& graphics, int cx, int cy)
{
    Draw(graphics, cx - mWidth / 2, cy - mHeight / 2, mWidth, mHeight);
}

void InfoWindow::Draw(Fendle::Graphics& graphics, int x, int y, int w, int h)
{
    Fendle::Image* image = mImage.get();
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const int left = mLeft, top = mTop, right = mRight, bottom = mBottom;
    const int e = image->GetWidth() - left - right;
    const int f = image->GetHeight() - top - bottom;
    // With half insets the middle reaches under the borders: borders of 16 in a width of 100 leave
    // it 84 pixels from x + 8, against 68 from x + 16 with full ones. The edges and corners drawn
    // later cover the overlap at their full thickness.
    const int dl = mHalfInsets ? left / 2 : left;
    const int dt = mHalfInsets ? top / 2 : top;
    const int dw = mHalfInsets ? (left + right) / 2 : left + right;
    const int dh = mHalfInsets ? (top + bottom) / 2 : top + bottom;
    const Fendle::TRect<int> middle(left, top, e, f);
    const Fendle::TRect<int> topEdge(left, 0, e, top), bottomEdge(left, f + top, e, bottom);
    const Fendle::TRect<int> leftEdge(0, top, left, f), rightEdge(e + left, top, right, f);
    const Fendle::TRect<int> entryClip = graphics.GetClipRect();

    if (mStretch) {
        graphics.DrawImageStretched(image, {x + dl, y + dt, w - dw, h - dh}, middle);
        graphics.DrawImageStretched(image, {x + dl, y, w - dw, top}, topEdge);
        graphics.DrawImageStretched(image, {x + dl, y + h - bottom, w - dw, bottom}, bottomEdge);
        graphics.DrawImageStretched(image, {x, y + dt, left, h - dh}, leftEdge);
        graphics.DrawImageStretched(image, {x + w - right, y + dt, right, h - dh}, rightEdge);
    } else {
        // Whole tiles only: the clip cuts the last row and column.
        const int columns = TileCount(w - dw, e);
        // If the borders use up the whole image, e or f is not positive, TileCount gives 0 and no
        // tiles are drawn in that direction.
        const int rows = TileCount(h - dh, f);
        graphics.SetClipRect({x + dl, y + dt, w - dw, h - dh});
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                graphics.DrawImageSrc(image, x + dl + column * e, y + dt + row * f, middle, false);
        // The clip now spans the full height to let in the top and bottom strips, but still cuts
        // the last column at the right.
        graphics.SetClipRect({x + dl, y, w - dw, h});
        for (int column = 0; column < columns; ++column) {
            graphics.DrawImageSrc(image, x + dl + column * e, y, topEdge, false);
            graphics.DrawImageSrc(image, x + dl + column * e, y + h - bottom, bottomEdge, false);
        }
        graphics.SetClipRect({x, y + dt, w, h - dh});
        for (int row = 0; row < rows; ++row) {
            graphics.DrawImageSrc(image, x, y + dt + row * f, leftEdge, false);
            graphics.DrawImageSrc(image, x + w - right, y + dt + row * f, rightEdge, false);
        }
    }
    // The corners need the caller's clip back: the last one set for tiling leaves out the top and
    // bottom strips.
    graphics.SetClipRect(entryClip);
    graphics.DrawImageSrc(image, x, y, {0, 0, left, top}, false);
    graphics.DrawImageSrc(image, x + w - right, y, {e + left, 0, right, top}, false);
    graphics.DrawImageSrc(image, x, y + h - bottom, {0, f + top, left, bottom}, false);
    graphics.DrawImageSrc(image, x + w - right, y + h - bottom, {e + left, f + top, right, bottom}, false);

    if (tesk::gDeveloperMode && GetHideObjectsMode() == 1) {
        graphics.SetColor(Ovek::Color(255, 0, 0, 60));
        graphics.FillRect(x, y, left, top);
        graphics.FillRect(x + w - right, y, right, top);
        graphics.FillRect(x, y + h - bottom, left, bottom);
        graphics.FillRect(x + w - right, y + h - bottom, right, bottom);
        graphics.FillRect(x + w / 2 - 2, y + h / 2 - 2, 4, 4);
        graphics.SetColor(Ovek::Color(255, 0, 0, 255));
        graphics.DrawRect(x, y, w, h);
        // The colour ends as opaque white, so a caller sets its own after drawing the frame, as
        // InfoTextWindow::Draw does.
        graphics.SetColor(Ovek::kOpaqueWhite);
    }
}

void SetGuiBoxLookup(GuiBoxLookup lookup) { BoxLookup() = std::move(lookup); }

// A lookup that was set answers alone; the game's structure is asked when there is none. Without a
// host the result is a default box.
GuiBox FindGuiBox(const nstd::string& id)
{
    const GuiBoxLookup& lookup = BoxLookup();
    if (lookup)
        return lookup(id);
    GameHost* app = GetGameHost();
    return app ? app->Structure().GetBox(id) : GuiBox();
}

int LineAdvance(const Fendle::Font& font) { return font.mHeight + font.mVertPadding + font.mLineSpacing; }
int TrailingLineSpacing(const Fendle::Font& font) { return font.mLineSpacing; }

// The text sizes grow from the values already held, so Init needs a freshly made window. SetCenter
// may come before or after: Init builds the text rectangle around the stored centre, and SetCenter
// moves it.
void InfoTextWindow::Init(const nstd::string& text, const nstd::string& boxId, const nstd::string& fontId,
                          const Ovek::Color& color, float wrapWidth, int alignment)
{
    mFrame = new InfoWindow;
    const GuiBox box = FindGuiBox(boxId);
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    boost::intrusive_ptr<Fendle::Image> image;
    if (resources && !box.imageId.empty())
        image = resources->GetImageIfLoaded(box.imageId);
    // The box's rectangle holds the four border widths: left, top, right, bottom.
    mFrame->SetImage(image, box.x, box.y, box.width, box.height, box.drawFromEdge, box.scale);

    nstd::string laidOut = nstd::ReplaceEscapedNewlines(text);
    // A missing font is a content error: the text then takes no room and draws nothing.
    mFont = resources ? resources->GetFontIfLoaded(fontId) : nullptr;
    if (!mFont)
        TESK_LOG << "Content error: text window font '" << fontId.c_str() << "' is not loaded\n";
    mColor = color;
    mAlignment = alignment;
    // A width of 0 keeps the text's own lines. Otherwise the text is cut into paragraphs, then
    // words, and joined with new breaks. Alignment 3 acts here: DrawTextLines has no case for it
    // and starts such lines at the left.
    if (static_cast<int>(wrapWidth) != 0 || wrapWidth != 0.0f) {
        const TextLines paragraphs = SplitColoredText(laidOut, "\n", false, false);
        const WordParagraphs words = SplitLinesIntoWords(paragraphs, " ", true);
        laidOut = WrapColoredText(words, mFont, static_cast<int>(wrapWidth), alignment == 3);
    }
    const TextLines measured = SplitColoredText(laidOut, "\n", false, false);
    for (const nstd::string& line : measured) {
        mTextWidth = std::max(mTextWidth, ColoredTextWidth(mFont, line));
        if (mFont)
            mTextHeight += LineAdvance(*mFont);
    }
    // The gap after the last line does not count: three lines with an advance of 25 and a spacing
    // of 3 take 72 pixels.
    if (mFont && !measured.empty())
        mTextHeight -= TrailingLineSpacing(*mFont);
    mFrame->SetContentSize(mTextWidth, mTextHeight, false);
    mTextRect = Fendle::TRect<int>(mCenterX - mTextWidth / 2, mCenterY - mTextHeight / 2, mTextWidth, mTextHeight);
    mLines = SplitColoredText(laidOut, "\n", false, true);
}

void InfoTextWindow::SetCenter(const Fendle::TPoint<int>& point)
{
    mTextRect.mX = point.x - mTextWidth / 2;
    mTextRect.mY = point.y - mTextHeight / 2;
    mCenterX = point.x;
    mCenterY = point.y;
}

void InfoTextWindow::Draw(Fendle::Graphics& graphics)
{
    if (mFrame)
        mFrame->DrawAt(graphics, mCenterX, mCenterY);
    // The frame is already drawn, so mColor applies to the text and not to the frame.
    // DrawTextLines takes its font from the graphics, so SetFont has to come before it; the
    // caller's font and colour are put back afterwards.
    const Ovek::Color previousColor = graphics.ExchangeColor(mColor);
    Fendle::Font* previousFont = graphics.GetFont();
    graphics.SetFont(mFont);
    DrawTextLines(graphics, mLines, mTextRect, mAlignment);
    graphics.SetFont(previousFont);
    graphics.SetColor(previousColor);
}

void DrawTextLines(Fendle::Graphics& graphics, const tesk::vector<nstd::string>& lines, const Fendle::TRect<int>& rect,
                   int alignment)
{
    const Fendle::Font* font = graphics.GetFont();
    if (lines.empty() || !font)
        return;
    const int advance = LineAdvance(*font);
    int y = rect.mY;
    for (const nstd::string& line : lines) {
        const int width = ColoredTextWidth(font, line);
        int x = rect.mX;
        // In a rectangle at 100 that is 200 wide, a line of 50 starts at 250 for alignment 1, at
        // 175 for 2 and at 100 for other values.
        if (alignment == 1)
            x = rect.mX + rect.mWidth - width;
        else if (alignment == 2)
            x = rect.mX + (rect.mWidth - width) / 2;
        graphics.DrawStringAligned(Fendle::TRect<int>(x, y, rect.mWidth, rect.mHeight), line.c_str(), advance, 2);
        // The rectangle's height is not checked here, so long text runs on below it.
        y += advance;
    }
}
