// The in-game board's developer overlay: mouse positions, sound statistics in pages, and the
// debug text of the object under the mouse.
#include "InGame/Game_Board.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "Events/GameHost.h"
#include "Events/Screen.h"
#include "GameObjects/Selectable.h"
#include "Gui/ColoredText.h"
#include "Location/LocationBoard.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/sound/AmbientStatsVisitor.h"
#include "tesk/sound/AmbientTrackList.h"
#include "tesk/sound/ChannelsStatsVisitor.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundsStatsVisitor.h"

namespace {

// Gap between the texts of the information bar, and its first text's x.
constexpr int kInfoGap = 20;
constexpr int kInfoStart = 60;
// Room between the columns of the sound statistics.
constexpr int kColumnGap = 30;
// The debug text's box keeps this far inside the screen.
constexpr int kDebugMargin = 20;

// Gives null when there is no resource manager, so each caller tests the result before drawing.
Fendle::Font* FontOf(const char* id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    return resources ? resources->GetFont(id) : nullptr;
}

// The bar height, the column capacity and the step between lines all use this sum, so layout and
// drawing agree.
int LineHeight(const Fendle::Font& font) { return font.mHeight + font.mLineSpacing; }

// Draws the text with its pen at (x, y) in the colour; returns where the next text starts.
int Text(Fendle::Graphics& graphics, const nstd::string& text, int x, int y, const Ovek::Color& colour)
{
    // The colour stays set on the graphics afterwards; DrawDeveloperOverlay puts the caller's
    // colour back. The text uses whatever font is current, and without one the returned x is the x
    // passed in.
    graphics.SetColor(colour);
    graphics.DrawString(text, x, y);
    Fendle::Font* font = graphics.GetFont();
    return x + (font ? font->StringWidth(text) : 0);
}

// Black one pixel down and right, then white.
void ShadowedText(Fendle::Graphics& graphics, const nstd::string& text, int x, int y)
{
    Text(graphics, text, x + 1, y + 1, Ovek::kOpaqueBlack);
    Text(graphics, text, x, y, Ovek::kOpaqueWhite);
}

// Gathers the page text by letting a visitor write into the stream under a heading. Mode 0 and
// unknown modes give an empty text.
nstd::string StatisticsText(int mode)
{
    std::ostringstream out;
    switch (mode) {
    case 1: {
        out << "Ambient Sounds\n";
        Ovek::AmbientStatsVisitor visitor(out, false);
        Ovek::AmbientTrackList::Visit(visitor);
        break;
    }
    case 2: {
        out << "Sound Channels\n";
        Ovek::ChannelsStatsVisitor visitor(out, false);
        tesk::sound::SoundInstance::VisitAll(visitor);
        break;
    }
    case 3: {
        out << "Sounds Loaded\n";
        Ovek::SoundsStatsVisitor visitor(out, false);
        tesk::sound::Sound::VisitAll(visitor);
        break;
    }
    default:
        break;
    }
    return nstd::string(out.str().c_str());
}

// Holds indices into the line list, not the text itself, so pages are valid only with the lines
// they were built from. Whoever replaces the lines must rebuild the pages too.
struct Column {
    size_t first = 0;
    size_t count = 0;
    int width = 0;
};

// The lines laid out top-down in columns of the screen's height; a page holds the columns
// that fit across the screen.
tesk::vector<tesk::vector<Column>> PagesOf(const TextLines& lines, const Fendle::Font& font)
{
    // Starts with one empty page, so the result is never empty and callers may use size() - 1 even
    // when there are no lines.
    tesk::vector<tesk::vector<Column>> pages(1);
    // Both max calls guard the loop: the inner one prevents a division by zero, the outer one a
    // step of 0 that would never end. With a height of 768 and 20-pixel lines a column takes 38
    // lines, so 100 lines split into 38, 38 and 24.
    const int perColumn = std::max(1, kScreenHeight / std::max(1, LineHeight(font)));
    int x = 0;
    for (size_t at = 0; at < lines.size(); at += perColumn) {
        Column column;
        column.first = at;
        column.count = std::min(lines.size() - at, size_t(perColumn));
        for (size_t i = 0; i < column.count; ++i)
            column.width = std::max(column.width, ColoredTextWidth(&font, lines[at + i]));
        column.width += kColumnGap;
        // The test on x lets a column wider than the screen stay on a fresh page instead of
        // leaving an empty page before it. The width compared already includes the gap.
        if (x > 0 && x + column.width > kScreenWidth) {
            pages.push_back({});
            x = 0;
        }
        pages.back().push_back(column);
        x += column.width;
    }
    return pages;
}

} // namespace

// The order sets the layering: the statistics' full-screen veil covers the information bar, and
// the hovered object's text lies above both. The helpers change font and colour and may return
// early, so both are restored here.
void Game_Board::DrawDeveloperOverlay(Fendle::Graphics& graphics)
{
    Fendle::Font* previousFont = graphics.GetFont();
    const Ovek::Color previousColour = graphics.GetColor();
    DrawDeveloperInfo(graphics);
    DrawSoundStatistics(graphics);
    DrawHoveredDebugText(graphics);
    graphics.SetFont(previousFont);
    graphics.SetColor(previousColour);
}

void Game_Board::DrawDeveloperInfo(Fendle::Graphics& graphics)
{
    GameHost* app = GetGameHost();
    // Mode 2 shows the hint's debug drawing in place of the bar. It is tested before the font, so
    // it works without the bar's font.
    if (app && app->DeveloperInfoMode() == 2 && mLocationBoard) {
        mLocationBoard->GetLocationHint().DrawDebug(graphics);
        return;
    }
    Fendle::Font* font = FontOf("FONT_DEVELOP_TEXT_12");
    if (!app || !app->DeveloperInfo() || !font)
        return;
    graphics.SetFont(font);
    graphics.SetColor(Ovek::kOpaqueBlack);
    graphics.FillRect(0, 0, kScreenWidth, LineHeight(*font));
    char text[64];
    std::snprintf(text, sizeof text, "(%4.0f;%4.0f)", double(mMousePos.x), double(mMousePos.y));
    const int y = font->mAscent;
    int x = Text(graphics, text, kInfoStart, y, Ovek::kOpaqueWhite);
    for (const TVector2<float>& point : DeveloperMousePoints()) {
        std::snprintf(text, sizeof text, "(%4.0f;%4.0f)", double(point.x), double(point.y));
        x = Text(graphics, text, x + kInfoGap, y, Ovek::kOpaqueWhite);
    }
}

void Game_Board::DrawSoundStatistics(Fendle::Graphics& graphics)
{
    // Pending page requests must pass this test even in mode 0, since the loop below is what turns
    // the statistics on.
    if (mSoundStatsMode == 0 && mPageRequests == 0 && mMusicInfo <= 0)
        return;
    graphics.SetColor(Ovek::Color(0, 0, 0, 150));
    graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    // Requests only count upwards; the wrap makes every third one return the value to 0.
    mMusicInfo %= 3;
    Fendle::Font* font = FontOf("FONT_TASK_LIST");
    if (!font)
        return;
    graphics.SetFont(font);
    TextLines lines = SplitColoredText(StatisticsText(mSoundStatsMode), "\n", false, true);
    tesk::vector<tesk::vector<Column>> pages = PagesOf(lines, *font);
    // Handles all requests gathered since the last draw, one by one. From mode 0 the first request
    // opens mode 1 at page 0; past the last page of mode 3 the mode wraps to 0. Lines and pages
    // are rebuilt on a mode change so that the next request is judged against the new page count.
    for (; mPageRequests > 0; --mPageRequests) {
        if (mSoundStatsMode == 0 || mSoundStatsPage + 1 >= static_cast<int>(pages.size())) {
            mSoundStatsMode = (mSoundStatsMode + 1) % 4;
            mSoundStatsPage = 0;
            lines = SplitColoredText(StatisticsText(mSoundStatsMode), "\n", false, true);
            pages = PagesOf(lines, *font);
        } else {
            ++mSoundStatsPage;
        }
    }
    if (mSoundStatsMode == 0)
        return;
    const int spacing = LineHeight(*font);
    int x = 0;
    // The text is rebuilt at every draw and can shrink, so the stored page may lie past the end;
    // the last page is shown then.
    for (const Column& column : pages[std::min<size_t>(mSoundStatsPage, pages.size() - 1)]) {
        for (size_t i = 0; i < column.count; ++i)
            ShadowedText(graphics, lines[column.first + i], x, font->mAscent + static_cast<int>(i) * spacing);
        x += column.width;
    }
    if (mSoundStatsMode == 1) {
        const tesk::vector<TVector2<float>> points = DeveloperMousePoints();
        // The first point is in the current level's coordinates; with no points the screen
        // position stands in.
        const float levelX = points.empty() ? mMousePos.x : points.front().x;
        char text[32];
        // Maps the x to a range from -1 to 1: -1 gives -1.00, kScreenWidth / 2 - 1 gives 0.00 and
        // kScreenWidth - 1 gives 1.00.
        std::snprintf(text, sizeof text, "%5.2f", double((levelX + 1.0f) * 2.0f / kScreenWidth - 1.0f));
        const int width = font->StringWidth(text);
        int tx = static_cast<int>(mMousePos.x) - 15;
        int ty = static_cast<int>(mMousePos.y) + 50;
        // Keeps the number between x 10 and 1014. With the mouse at 1020 and a width of 40, tx
        // starts at 1005, would end at 1045 and becomes 974.
        if (tx < 10)
            tx = 10;
        else if (tx + width > 1014)
            tx = 1014 - width;
        // Near the bottom the number moves from below the mouse to one line above it: at mouse y
        // 720, 770 is too low, so with 20-pixel lines it goes to 700.
        if (ty > 758)
            ty = static_cast<int>(mMousePos.y) - spacing;
        ShadowedText(graphics, text, tx, ty);
    }
}

void Game_Board::DrawHoveredDebugText(Fendle::Graphics& graphics)
{
    GameHost* app = GetGameHost();
    Selectable* hovered = GetHoveredObject();
    Fendle::Font* font = FontOf("FONT_DEVELOP_TEXT_16");
    if (!app || app->HideObjectsMode() == 0 || !hovered || !font)
        return;
    Fendle::TRect<int32_t> rect;
    Ovek::Color colour = Ovek::kOpaqueWhite;
    // The text is drawn in white unless the object's call changes the colour.
    const nstd::string text = hovered->GetDebugText(rect, colour);
    if (text.empty())
        return;
    const TextLines lines = SplitColoredText(text, "\n", false, true);
    int width = 0;
    for (const nstd::string& line : lines)
        width = std::max(width, ColoredTextWidth(font, line));
    const int spacing = LineHeight(*font);
    const int height = spacing * static_cast<int>(lines.size());
    // The 8 pixels are a padding of 4 on each side, matching the offset of 4 used when the lines
    // are drawn.
    const int boxWidth = width + 8;
    const int boxHeight = height + 8;
    // Centres the box on the mouse: a box 100 wide at mouse x 500 starts at 450. The max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow; a box too
    // wide for the screen starts at the left margin.
    const int x = std::clamp(static_cast<int>(mMousePos.x) - boxWidth / 2, kDebugMargin,
                             std::max(kDebugMargin, kScreenWidth - kDebugMargin - boxWidth));
    // Places the box above the mouse with a gap of kDebugMargin. Near the top the clamp pushes it
    // down, where it may cover the mouse.
    const int y = std::clamp(static_cast<int>(mMousePos.y) - boxHeight - kDebugMargin, kDebugMargin,
                             std::max(kDebugMargin, kScreenHeight - kDebugMargin - boxHeight));
    graphics.SetColor(Ovek::Color(0, 0, 0, 230));
    graphics.FillRect(x, y, boxWidth, boxHeight);
    graphics.SetColor(Ovek::Color(200, 200, 200, 255));
    graphics.DrawRect(x, y, boxWidth, boxHeight);
    graphics.SetFont(font);
    for (size_t i = 0; i < lines.size(); ++i)
        Text(graphics, lines[i], x + 4, y + 4 + font->mAscent + static_cast<int>(i) * spacing, colour);
}
