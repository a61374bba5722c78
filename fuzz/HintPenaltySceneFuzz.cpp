// libFuzzer target: the hint pointer's and the penalty's scenes. The input is each of the
// files (the pointer's object, the jump pointer's object, the penalty effect); the hint
// pointer shows a named point and a jump point and flies to them, and the penalty freezes
// after missed clicks and plays its effect.
#include "GAME/Penalty.h"
#include "Hints/Hint.h"
#include "tesk/misc/AppProps.h"

#include "DataFolderFuzz.h"

namespace {

constexpr const char* kFiles[] = {"objs/Hint/Hint.obj.xml", "objs/Hint/JumpHint.obj.xml",
                                  "objs/Penalty/penalty.obj.xml"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("hint-penalty", {kFiles[0], kFiles[1], kFiles[2]});
    // The pointer shows its object ("NewHint"), as in the sample game.
    static tesk::AppProps props;
    props["NewHint"] = true;
    for (const char* file : kFiles)
        if (!folder.Write(file, data, size))
            return 0;
    for (int which = 0; which < 2; ++which) {
        boost::intrusive_ptr<Hint> hint(new Hint(true));
        HintPointPtr point(new HintPoint);
        point->name = "fuzz.object";
        point->kind = which == 1 ? HintPoint::kJump : HintPoint::kNamed;
        point->cursor = int32_t(size % 9) - 1;
        point->rect = Fendle::TRect<float>(300, 200, 40, 40);
        hint->Show(point, size % 2 == 0);
        for (int i = 0; i < 6; ++i)
            hint->Update(0.25f);
        hint->Reset();
    }
    boost::intrusive_ptr<Penalty> penalty(new Penalty);
    penalty->SetEnabled(true);
    for (int i = 0; i < 8; ++i)
        penalty->OnMissClick();
    for (int i = 0; i < 8; ++i)
        penalty->Update(1.0f);
    penalty->SetEnabled(false);
    return 0;
}
