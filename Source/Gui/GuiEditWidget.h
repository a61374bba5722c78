// GuiEditWidget: the name entry field of the new-player dialog: centred text between two
// arrow pictures, optionally shown and kept in capitals.
#pragma once

#include "tesk/_fendle/EditWidget.h"
#include "tesk/_fendle/Image.h"

class GuiEditWidget : public Fendle::EditWidget {
public:
    GuiEditWidget(int id, Fendle::EditListener* listener);
    ~GuiEditWidget() override;

    // Each non-empty path replaces that arrow's picture.
    void SetArrows(const nstd::string& leftPath, const nstd::string& rightPath);
    void Draw(Fendle::Graphics& graphics) override;

    Fendle::Image* LeftArrow() const { return mLeftArrow.get(); }
    Fendle::Image* RightArrow() const { return mRightArrow.get(); }

private:
    boost::intrusive_ptr<Fendle::Image> mLeftArrow;
    boost::intrusive_ptr<Fendle::Image> mRightArrow;
};
