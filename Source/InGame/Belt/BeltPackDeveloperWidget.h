// BeltPackDeveloperWidget: the developer's overlay that shows every item description of the
// location's belt as a grid and puts the clicked one into the belt.
#pragma once

#include "InGame/Belt/NewBeltPackItem.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/TRect.h"
#include "tesk/core/vector.h"

class NewBeltPackWidget;

class BeltPackDeveloperWidget : public Ovek::SGxWidget<Fendle::Widget> {
public:
    struct Cell {
        Fendle::TRect<int> rect;
        nstd::string id;
        Ovek::SGxNodePtr node;
        // The preview item whose picture the cell shows.
        NewBeltPackItemPtr item;
    };

    // Reads the belt's descriptions once, here.
    explicit BeltPackDeveloperWidget(const NewBeltPackWidget& belt);

    void Draw(Fendle::Graphics& graphics) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    using Fendle::Widget::MouseDown;
    bool IsPointVisible(int x, int y) override;
    void accept(Ovek::SGxVisitor& visitor) override;

    const tesk::vector<Cell>& GetCells() const { return mCells; }
    const nstd::string& GetHoveredId() const { return mHoveredId; }

private:
    const Cell* CellAt(int x, int y) const;

    nstd::string mHoveredId;
    tesk::vector<Cell> mCells;
    int mCellSize = 0;
};
