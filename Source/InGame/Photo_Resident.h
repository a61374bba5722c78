// Photo_Resident: a full-screen widget that catches every click while a photo is on screen,
// so a click sends the picture on its flight and reaches nothing below.
#pragma once

#include "Events/Screen.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"

class Photo;

class Photo_Resident : public Ovek::SGxWidget<Fendle::Widget> {
public:
    Photo_Resident() { Fendle::Widget::Resize(0, 0, kScreenWidth, kScreenHeight); }

    void SetPhoto(Photo* photo) { mPhoto = photo; }
    bool IsPointVisible(int x, int y) override;
    void MouseUp(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseUp;

private:
    Photo* mPhoto = nullptr;  // not owned
};
