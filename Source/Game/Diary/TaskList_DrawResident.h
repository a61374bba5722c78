// TaskList_DrawResident: the widget that keeps the task page's scene in its group; it draws
// nothing itself (the task list draws the group while it is open).
#pragma once

#include "Events/Screen.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxWidget.h"

class TaskList_DrawResident : public Ovek::SGxWidget<Fendle::Widget> {
public:
    TaskList_DrawResident() : mGroup(new Ovek::SGxVecGroup) { Fendle::Widget::Resize(0, 0, kScreenWidth, kScreenHeight); }

    void Draw(Fendle::Graphics&) override {}
    Ovek::SGxVecGroup& Group() { return *mGroup; }

private:
    boost::intrusive_ptr<Ovek::SGxVecGroup> mGroup;
};
