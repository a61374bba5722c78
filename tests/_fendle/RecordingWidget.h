// A widget that records every hook call as one line of text into a shared log.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

#include "tesk/_fendle/Widget.h"
#include "tesk/_fendle/WidgetManager.h"

namespace widgettest {

using Log = std::vector<std::string>;

// Stands in for a real widget and turns hook calls into lines such as "a Enter", so a test can
// compare the order of calls across several widgets as plain strings. The log is held by reference
// and the destructor still writes to it, so the log must outlive its widgets. Some hooks also run
// the base version, and Update and Draw run a callback after their line, which lets a test act in
// the middle of a pass. Make builds a widget in a counted pointer, and Order shows how a container
// has its children sorted.
class RecordingWidget : public Fendle::Widget {
public:
    RecordingWidget(Log& log, const std::string& name, int id = 0) : Widget(id), mLog(log), mName(name) {}
    ~RecordingWidget() override { mLog.push_back(mName + " destroyed"); }

    void Note(const std::string& text) { mLog.push_back(mName + " " + text); }
    static std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void Update() override
    {
        Widget::Update();
        Note("Update");
        if (onUpdate)
            onUpdate();
    }
    // The cast drops the fraction, so 1.9 is logged as 1.
    void UpdateF(float hundredths) override { Note("UpdateF " + std::to_string(int(hundredths))); }
    void Draw(Fendle::Graphics&) override
    {
        Note("Draw");
        if (onDraw)
            onDraw();
    }
    void OrderChanged() override { Note("OrderChanged"); }
    void MouseEnter() override { Note("Enter"); }
    void MouseLeave() override { Note("Leave"); }
    void MouseMove(int x, int y) override { Note("Move " + Pt(x, y)); }
    void MouseDown(int x, int y, int button, int count) override
    {
        // A press at 3,4 with button 0 and count 1 on widget "a" gives "a Down 3,4 b0 n1".
        Note("Down " + Pt(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void MouseUp(int x, int y, int button, int count) override
    {
        Note("Up " + Pt(x, y) + " b" + std::to_string(button) + " n" + std::to_string(count));
    }
    void MouseDrag(int x, int y, int dx, int dy) override { Note("Drag " + Pt(x, y) + " d" + Pt(dx, dy)); }
    void MouseWheel(int steps) override { Note("Wheel " + std::to_string(steps)); }
    void KeyChar(int c) override { Note("Char " + std::to_string(c)); }
    void KeyDown(int key) override
    {
        // Logged before the base runs, so anything the base sets off comes later in the log; the
        // focus hooks do it the other way round.
        Note("KeyDown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Note("KeyUp " + std::to_string(key)); }
    void GotFocus() override
    {
        Widget::GotFocus();
        Note("GotFocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Note("LostFocus");
    }
    void LostMouseCapture() override { Note("LostCapture"); }
    // Without a hole function every point is visible; with one, the points for which it returns
    // true are not.
    bool IsPointVisible(int x, int y) override { return !hole || !hole(x, y); }

    using Widget::MouseDown;
    using Widget::MouseUp;

    std::function<void()> onUpdate;
    std::function<void()> onDraw;
    std::function<bool(int, int)> hole;

private:
    Log& mLog;
    std::string mName;
};

using Ptr = boost::intrusive_ptr<RecordingWidget>;

inline Ptr Make(Log& log, const std::string& name, Fendle::TRect<int> rect = {}, int z = 0, int id = 0)
{
    Ptr widget(new RecordingWidget(log, name, id));
    // The fields are written directly, so placing the widget adds no hook line to the log.
    widget->mX = rect.mX;
    widget->mY = rect.mY;
    widget->mWidth = rect.mWidth;
    widget->mHeight = rect.mHeight;
    widget->mZOrder = z;
    return widget;
}

// Ids of the children of a container, bottom first.
inline std::string Order(Fendle::WidgetContainer& container)
{
    // Ids 3, 1, 2 give "3 1 2"; an empty container gives an empty string.
    std::string out;
    for (Fendle::Widget& child : container.mChildren)
        out += (out.empty() ? "" : " ") + std::to_string(child.mId);
    return out;
}

} // namespace widgettest
