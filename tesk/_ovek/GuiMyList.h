// Ovek::Gui::MyList: the list of GUI prototypes; a click on a row becomes a command for its
// parent.
#pragma once

#include "tesk/_fendle/ListListener.h"
#include "tesk/_fendle/ListWidget.h"
#include "tesk/_ovek/GuiProto.h"

namespace Ovek::Gui {

class MyList : public Fendle::ListListener, public Fendle::ListWidget
{
public:
    explicit MyList(Proto& proto);

    // The parent hears "command.text" and the row, or "LIClicked:" and the row.
    void ListClicked(Fendle::ListWidget& list, int row, int clickCount) override;

    ProtoRef mProto;
    nstd::string mIdText;

private:
    void ReadLooks(const Proto& proto);
    void AttachScrollbar(const Proto& proto);
};

} // namespace Ovek::Gui
