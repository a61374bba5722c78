// The belt's developer overlay: a grid of every item of the location, click to add one.
#include "InGame/Belt/BeltPackDeveloperWidget.h"

#include "Events/GameEventRecords.h"
#include "Events/Screen.h"
#include "InGame/Belt/NewBeltPackWidget.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/Generator.h"

namespace {

// Builds one square cell per item description in the constructor, then draws, hit-tests and
// handles clicks from that fixed list. MouseMove stores the id under the mouse, and Draw uses it
// to highlight the cell and print the id at the top. A click does not change the belt directly: it
// sends out a kBorn event with the cell's id. Each cell owns its own preview item, so the pictures
// do not depend on what the belt holds at the moment.
constexpr int kGridTop = 100;
constexpr int kIdBaseline = 40;
constexpr float kPreviewScale = 0.5f;
constexpr float kPreviewDepth = -100.0f;

} // namespace

BeltPackDeveloperWidget::BeltPackDeveloperWidget(const NewBeltPackWidget& belt)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    const int c = belt.GetSlotWidth() + 4;
    mCellSize = c;
    // A slot width below -3 would give cells of no size: the grid then stays empty.
    if (c <= 0)
        return;
    // One cell width stays free and is shared by both margins. If the screen were 1024 wide and c
    // were 64, this gives 15 columns and x0 = 32.
    const int columns = (kScreenWidth - c) / c;
    const int x0 = (kScreenWidth - c * columns) / 2;
    int x = x0, y = kGridTop, column = 0;
    for (const NewBeltPackItemInfoPtr& description : belt.GetDescriptions()) {
        Cell cell;
        cell.rect = Fendle::TRect<int>(x, y, c, c);
        cell.id = description->id;
        // The item keeps the config's address, not a copy, so that config has to live as long as
        // the cells may use it.
        cell.item = new NewBeltPackItem(description.get(), &belt.GetConfig(), 1);
        // The raw pointer stays valid after the returned temporary is gone, because the item holds
        // the same node and the cell holds the item.
        Ovek::SGxNode* picture = cell.item->GetPictureNode().get();
        cell.node = new Ovek::SGxPosition(Vector3(float(x + c / 2), float(y + c / 2), kPreviewDepth),
                                          new Ovek::SGx2dScreenScale(TVector2<float>(kPreviewScale, kPreviewScale), picture));
        mCells.push_back(cell);
        x += c;
        if (++column >= columns) {
            column = 0;
            x = x0;
            y += c;
        }
    }
}

const BeltPackDeveloperWidget::Cell* BeltPackDeveloperWidget::CellAt(int x, int y) const
{
    for (const Cell& cell : mCells) {
        const Fendle::TRect<int>& r = cell.rect;
        // Right and bottom edges are exclusive, so neighbours never both match: a cell at x 32
        // with width 64 takes 32 to 95, the next starts at 96.
        if (x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight)
            return &cell;
    }
    return nullptr;
}

void BeltPackDeveloperWidget::accept(Ovek::SGxVisitor& visitor)
{
    for (const Cell& cell : mCells)
        cell.node->accept(visitor);
}

void BeltPackDeveloperWidget::Draw(Fendle::Graphics& graphics)
{
    for (const Cell& cell : mCells) {
        const Fendle::TRect<int>& r = cell.rect;
        graphics.SetColor(cell.id == mHoveredId ? Ovek::Color(255, 255, 255, 140) : Ovek::Color(0, 0, 0, 140));
        graphics.FillRect(r.mX + 1, r.mY + 1, r.mWidth - 2, r.mHeight - 2);
        graphics.SetColor(Ovek::Color(255, 255, 255, 210));
        graphics.DrawRect(r.mX, r.mY, r.mWidth, r.mHeight);
        graphics.SetColor(Ovek::Color(255, 255, 255, 90));
        graphics.DrawRect(r.mX + 1, r.mY + 1, r.mWidth - 2, r.mHeight - 2);
    }
    // The pictures are drawn after the cell backgrounds and before the id, so that neither is
    // covered by the boxes.
    drawScene(graphics, nullptr);
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    Fendle::Font* font = resources ? resources->GetFontIfLoaded("FONT_DEVELOP_TEXT_16") : nullptr;
    if (mHoveredId.empty() || font == nullptr)
        return;
    graphics.SetFont(font);
    graphics.SetColor(Ovek::Color(255, 255, 255, 255));
    graphics.DrawString(mHoveredId, mWidth / 2 - font->StringWidth(mHoveredId) / 2, kIdBaseline);
}

void BeltPackDeveloperWidget::MouseMove(int x, int y)
{
    const Cell* cell = CellAt(x, y);
    mHoveredId = cell ? cell->id : nstd::string();
}

bool BeltPackDeveloperWidget::IsPointVisible(int x, int y)
{
    if (CellAt(x, y) != nullptr)
        return true;
    // Outside the cells the overlay lets the mouse through, so the hover is cleared here; the next
    // MouseMove may go to another widget.
    mHoveredId.clear();
    return false;
}

void BeltPackDeveloperWidget::MouseDown(int x, int y, int, int)
{
    const Cell* cell = CellAt(x, y);
    if (cell == nullptr)
        return;
    GameEvent_BeltPack born;
    born.do_ = GameEvent_BeltPack::kBorn;
    born.id = cell->id;
    born.delay = 0.0f;
    Ovek::GenerateEvent(born);
}
