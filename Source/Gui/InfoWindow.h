// InfoWindow: a frame drawn from one image cut into nine parts; InfoTextWindow: a block of
// colour-coded text in such a frame, centred on a point.
#pragma once

#include "Settings/GameStructure.h"
#include "tesk/_fendle/Image.h"
#include "tesk/core/Color.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <functional>

namespace Fendle {
class Font;
class Graphics;
}

class InfoWindow : public Ovek::GCRefable {
public:
    InfoWindow() = default;

    // Borders of 0 or less (left) with an image are a third of the image each way.
    virtual void SetImage(const boost::intrusive_ptr<Fendle::Image>& image, int left, int top, int right, int bottom,
                          bool fromEdge, bool stretch);
    // The image and borders of the box of that id (FindGuiBox) when its image is loaded;
    // false, and the frame unchanged, when it is not.
    bool SetBox(const nstd::string& boxId);
    // The outer size for content of that size: the borders (halved with halve) added, then
    // raised to an even number.
    void SetContentSize(int contentWidth, int contentHeight, bool halve);
    // Draws the frame centred on the point.
    virtual void DrawAt(Fendle::Graphics& graphics, int cx, int cy);
    void Draw(Fendle::Graphics& graphics, int x, int y, int w, int h);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Left() const { return mLeft; }
    int Top() const { return mTop; }
    int Right() const { return mRight; }
    int Bottom() const { return mBottom; }
    bool HalfInsets() const { return mHalfInsets; }
    bool Stretch() const { return mStretch; }
    Fendle::Image* GetImage() const { return mImage.get(); }

private:
    int mWidth = 0;
    int mHeight = 0;
    boost::intrusive_ptr<Fendle::Image> mImage;
    int mLeft = -1;
    int mTop = -1;
    int mRight = -1;
    int mBottom = -1;
    bool mHalfInsets = false;
    bool mStretch = false;
};

// Where text windows find their frame boxes: the game structure of the game application, or
// the lookup given here (tools and tests). Without either every box is empty (no frame).
using GuiBoxLookup = std::function<GuiBox(const nstd::string& id)>;
void SetGuiBoxLookup(GuiBoxLookup lookup);
GuiBox FindGuiBox(const nstd::string& id);

// The frame of a popup level or a close-up: the box of that id around content of the size,
// with half its borders added; without the box's image it draws nothing.
boost::intrusive_ptr<InfoWindow> MakeBoxFrame(const nstd::string& boxId, int contentWidth, int contentHeight);

class InfoTextWindow : public Ovek::GCRefable {
public:
    InfoTextWindow() = default;

    // alignment: 1 right, 2 centred, 3 justified, anything else left. A wrap width of 0 keeps
    // the text's own line breaks.
    void Init(const nstd::string& text, const nstd::string& boxId, const nstd::string& fontId,
              const Ovek::Color& color, float wrapWidth, int alignment);
    void SetCenter(const Fendle::TPoint<int>& point);
    void Draw(Fendle::Graphics& graphics);

    InfoWindow* Frame() const { return mFrame.get(); }
    int TextWidth() const { return mTextWidth; }
    int TextHeight() const { return mTextHeight; }
    const tesk::vector<nstd::string>& Lines() const { return mLines; }
    const Fendle::TRect<int>& TextRect() const { return mTextRect; }

private:
    boost::intrusive_ptr<InfoWindow> mFrame;
    int mCenterX = 0;
    int mCenterY = 0;
    int mTextWidth = 0;
    int mTextHeight = 0;
    Ovek::Color mColor = Ovek::kOpaqueWhite;
    int mAlignment = 2;
    Fendle::Font* mFont = nullptr;
    tesk::vector<nstd::string> mLines;
    Fendle::TRect<int> mTextRect;
};

// The font's advance between lines of text, and the part of it after a line.
int LineAdvance(const Fendle::Font& font);
int TrailingLineSpacing(const Fendle::Font& font);
// Draws the lines one below the other in the rectangle: flush right (1), centred (2) or left.
void DrawTextLines(Fendle::Graphics& graphics, const tesk::vector<nstd::string>& lines,
                   const Fendle::TRect<int>& rect, int alignment);
