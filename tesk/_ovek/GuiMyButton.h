// Ovek::Gui::MyButton: the push button of GUI prototypes; a click becomes a command for
// its parent.
#pragma once

#include "tesk/_fendle/ButtonListener.h"
#include "tesk/_fendle/ButtonWidget.h"
#include "tesk/_ovek/GuiProto.h"

namespace Ovek::Gui {

class MyButton : public Fendle::ButtonListener, public Fendle::ButtonWidget
{
public:
    explicit MyButton(Proto& proto);

    // Only part -3: the text, without a leading "!img:", is the path of the normal image.
    bool SetText(const nstd::string& text, int part) override;
    // The parent hears "command.text" and the id, or "ButtonDepress".
    void ButtonDepress(int id) override;

    ProtoRef mProto;
    nstd::string mIdText;

private:
    void TakeImageSize();
};

} // namespace Ovek::Gui
