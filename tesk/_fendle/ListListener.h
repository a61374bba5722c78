// Fendle::ListListener: what a list widget tells its owner and asks of it.
#pragma once

namespace Fendle {

class ListWidget;

class ListListener {
public:
    virtual ~ListListener() = default;
    // A row was clicked.
    virtual void ListClicked(ListWidget& list, int row, int clickCount) {}
    // The list was removed from the widget manager.
    virtual void ListNotify(ListWidget& list) {}
    // May the highlight move from the old row to the new one.
    virtual bool ListQuery(ListWidget& list, int oldRow, int newRow) { return true; }
};

} // namespace Fendle
