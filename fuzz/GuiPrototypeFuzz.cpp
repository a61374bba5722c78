// libFuzzer target: a GUI prototype file read and bound, and the widgets it describes made.
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/GuiProto.h"

#include "ParserFuzzInput.h"

#include <sstream>
#include <string>

namespace {

// A prototype tree is read from the input and walked depth first, making a widget for a node
// before those of its children. The created widgets are not kept.
void MakeWidgets(Ovek::Gui::Proto& proto, int depth)
{
    Ovek::Gui::Proto::CreateWidget(proto);
    // The root is depth 0, so nodes at depth 8 still get a widget but their children are skipped,
    // which bounds the recursion.
    if (depth < 8) {
        for (const Ovek::Gui::ProtoRef& child : proto.mChildren) {
            if (child)
                MakeWidgets(*child, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    if (!ready)
        return 0;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    Ovek::Gui::ProtoRef proto;
    if (Ovek::Gui::LoadProtoFile(stream, tesk::vfs::Path("guis\\fuzz.xml"), proto, nullptr) && proto)
        MakeWidgets(*proto, 0);
    return 0;
}
