// libFuzzer target: a GUI widget's script. The input is the class file that a group widget's
// "class" names; a panel is made from its prototype in the game's script machine with the
// game's script API, so the script class is run and made with the widget and its
// prototype, and the panel is shown, updated, given texts and clicked on each of its
// controls, so the script's handlers run. Each input runs in a fresh machine.
#include "tesk/_fendle/Widget.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/GuiProto.h"

#include "DataFolderFuzz.h"
#include "ScriptClassFuzz.h"

#include <fstream>
#include <string>

namespace {

constexpr const char* kScript = "guis/FuzzPanel.nut";
constexpr const char* kProto = "guis/fuzz_panel.xml";

// A panel as the sample's are made: labels, two buttons (one sends a command of its own),
// a list and a check box, and the texts its script reads.
bool WriteProto(const fuzzinput::DataFolder& folder)
{
    std::ofstream(folder.Root() + "/_datadirs/" + kProto)
        << "<Widget><Resources/>"
           "<Widget type=\"Group\" idx=\"100\" pos=\"100 100\" size=\"600 400\" visible=\"1\">"
           "<Path key=\"class\" val=\"FuzzPanel\"/>"
           "<Text key=\"page1\" val=\"First page.\"/><Text key=\"page2\" val=\"Second page.\"/>"
           "<Text key=\"title\" val=\"Panel\"/>"
           "<Widget idx=\"1\" pos=\"0 0\" size=\"600 40\" text=\"Title\"/>"
           "<Widget idx=\"2\" pos=\"0 40\" size=\"600 40\" text=\"\"/>"
           "<Widget idx=\"3\" pos=\"0 80\" size=\"600 100\" text=\"\"/>"
           "<Widget type=\"Button\" idx=\"4\" pos=\"20 300\" size=\"100 40\" text=\"Back\"><Text key=\"command\" "
           "val=\"turn\"/></Widget>"
           "<Widget type=\"Button\" idx=\"5\" pos=\"480 300\" size=\"100 40\" text=\"Next\"/>"
           "<Widget type=\"List\" idx=\"6\" pos=\"20 190\" size=\"300 100\"/>"
           "<Widget type=\"Checkbox\" idx=\"7\" pos=\"400 200\" size=\"20 20\"/>"
           "</Widget></Widget>";
    return true;
}

void Click(Fendle::WidgetManager& manager, int x, int y)
{
    manager.MouseMove(x, y);
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("widget-script", {kScript, kProto});
    static const bool proto = WriteProto(folder);
    const std::string script = fuzzinput::ClassScript(data, size, "FuzzPanel");
    if (!proto || !folder.Write(kScript, reinterpret_cast<const uint8_t*>(script.data()), script.size()))
        return 0;
    {
        // A hundredth of the game's budget per call: a script without end, or one that
        // recurses as deep as the machine allows, stops sooner (a widget's handlers do little).
        const fuzzinput::FreshScriptMachine machine(Sqwrap::VM::kCallBudget / 100);
        Ovek::Gui::ProtoRef root;
        std::shared_ptr<std::istream> stream = tesk::vfs::Open(tesk::vfs::Path(kProto), 20);
        if (stream && Ovek::Gui::LoadProtoFile(*stream, tesk::vfs::Path(kProto), root, nullptr) && root) {
            boost::intrusive_ptr<Fendle::Widget> panel = Ovek::Gui::Proto::CreateWidget(*root);
            if (panel) {
                Fendle::WidgetManager manager;
                manager.AddWidget(panel.get());
                for (int i = 0; i < 3; ++i) {
                    manager.UpdateFrameF(10.0f);
                    Click(manager, 150, 150);  // the panel itself
                    Click(manager, 170, 420);  // "Back", with its command
                    Click(manager, 630, 420);  // "Next"
                    Click(manager, 130, 295);  // a row of the list
                    Click(manager, 510, 310);  // the check box
                }
                panel->SetText(nstd::string("Label"), -1);
                panel->SetText(nstd::string("!img:guis/none.png"), -3);
                panel->SetText(nstd::string("Other"), 2);
                manager.RemoveWidget(panel.get());
            }
        }
    }
    return 0;
}
