// A temporary data root with small layouts, button scenes and an animation, a resource
// manager for scene loading, and owners that record what buttons and dialogs tell them.
#pragma once

#include "Gui/GuiParents.h"
#include "Source/Clicks.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace guitest {

// One control over 0..1 that drives the glow's visibility.
inline const char* kGlowContainer =
    "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp>"
    "<Range>0 , 1</Range></Anima.Control><Animas><Anima slot=\"Visibility\"><Anima.Control/>"
    "<TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 1</Range>"
    "<KeyFrames><Keys>(0, 0) (1, 1)</Keys></KeyFrames></Anima></Animas></Anima.Container>"
    "</Anima.Container>";

inline const char* kButtonScene =
    "<SceneGraph><Resources/><Group><Text name=\"Label\" text=\"LABEL\"/>"
    "<Text name=\"Glow\" text=\"*\" anima=\"glow\"/></Group></SceneGraph>";

// Every reaction leaves its own rate on the glow's control, so the last state played shows.
inline const char* kStates =
    "<Init><Animation id=\"Glow\" play_rate=\"0.5\" time=\"0\"/></Init>"
    "<MouseEnter><Animation id=\"Glow\" state=\"play\" play_rate=\"1\"/></MouseEnter>"
    "<MouseLeave><Animation id=\"Glow\" state=\"stop\" play_rate=\"-1\"/></MouseLeave>"
    "<MouseDown><Animation id=\"Glow\" state=\"play\" play_rate=\"2\"/></MouseDown>"
    "<MouseUp><Animation id=\"Glow\" state=\"play\" play_rate=\"3\"/></MouseUp>"
    "<Disabled><Animation id=\"Glow\" play_rate=\"5\"/></Disabled>"
    "<Enabled><Animation id=\"Glow\" play_rate=\"6\"/></Enabled>"
    "<Checked><Animation id=\"Glow\" play_rate=\"7\"/></Checked>"
    "<unChecked><Animation id=\"Glow\" play_rate=\"8\"/></unChecked>"
    "<Full><Animation id=\"Glow\" play_rate=\"9\"/></Full>"
    "<Empty><Animation id=\"Glow\" play_rate=\"10\"/></Empty>"
    "<Filling><Animation id=\"Glow\" play_rate=\"11\"/></Filling>";

class Recorder : public Gui_ButtonParent, public Gui_MenuParent, public Gui_CheckBoxParent, public Gui_SliderParent {
public:
    void OnButton(const nstd::string& id) override { said.push_back("button " + id.str()); }
    void OnMenuAnswer(const nstd::string& answer) override { said.push_back("answer " + answer.str()); }
    void OnCheckBox(const nstd::string& id, bool checked) override
    {
        said.push_back("check " + id.str() + (checked ? " on" : " off"));
    }
    void OnSliderMove(const nstd::string& id, float value) override
    {
        said.push_back("move " + id.str() + " " + std::to_string(int(value * 100 + 0.5f)));
    }
    void OnSliderRelease(const nstd::string& id, float value) override
    {
        said.push_back("release " + id.str() + " " + std::to_string(int(value * 100 + 0.5f)));
    }
    std::vector<std::string> said;
};

class GuiFilesTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        Write("guis/test/parts/glow.xml", kGlowContainer);
        Write("guis/test/parts/button.xml", kButtonScene);
        mResources = std::make_unique<Fendle::ResourceManager>();
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    }
    void TearDown() override
    {
        manager.RemoveAllWidgets(false, false);
        mResources.reset();
        VfsTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { vfstest::WriteFile(Dirs() / name, text); }
    // Loose folders are listed when mounted: write every file first.
    void Mount() { ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs")); }

    // Moves, presses and releases the left button at one point of the screen, or at two.
    void Click(int x, int y) { clicktest::Click(manager, x, y); }
    void Drag(int x, int y, int toX, int toY)
    {
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, 1);
        if (toX != x || toY != y) {
            manager.MouseMove(toX, toY);
            manager.MouseDrag(toX, toY);
        }
        manager.MouseUp(toX, toY, 1);
    }

    Fendle::WidgetManager manager;
    Recorder recorder;

private:
    std::unique_ptr<Fendle::ResourceManager> mResources;
};

} // namespace guitest
