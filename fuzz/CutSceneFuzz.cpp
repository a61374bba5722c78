// libFuzzer target: a cut-scene file ("pxs/<name>.xml") played by the cut-scene screen: read,
// added to a widget manager, updated through its fades and play time, clicked and paused.
// The data holds a small scene of the sample's kind that the file may name.
#include "ParallaxBoard.h"
#include "tesk/_fendle/WidgetManager.h"

#include "DataFolderFuzz.h"

#include <fstream>

namespace {

constexpr const char* kFile = "pxs/fuzz.xml";
constexpr const char* kScene = "pxs/intro/intro.xml";

bool WriteScene(const fuzzinput::DataFolder& folder)
{
    std::ofstream(folder.Root() + "/_datadirs/" + kScene)
        << "<SceneGraph><Resources/><Group name=\"intro\"><UserProps><Anima.PlayTime float=\"2\"/></UserProps>"
           "<Text name=\"line\" text=\"INTRO_1\"/><Primitive rect=\"0 0 10 10\" color=\"1 2 3 4\"/></Group></SceneGraph>";
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("cut-scene", {kFile, kScene});
    static const bool scene = WriteScene(folder);
    if (!scene || !folder.Write(kFile, data, size))
        return 0;
    boost::intrusive_ptr<ParallaxBoard> board(new ParallaxBoard(nstd::string("fuzz"), size % 2 == 1, -1.0f));
    Fendle::WidgetManager manager;
    manager.AddWidget(board.get());
    for (int step = 0; step < 8 && board->IsPlaying(); ++step) {
        board->UpdateF(40);
        board->AllowEnd();
        if (step == 3) {
            board->SetPaused(true);
            board->SetPaused(false);
        }
        board->MouseUp(512, 384, 0, 1);
    }
    manager.RemoveWidget(board.get());
    return 0;
}
