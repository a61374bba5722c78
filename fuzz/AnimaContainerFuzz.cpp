// libFuzzer target: an animation container file, bound to a small node tree and played.
#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/core/VfsLoaderXml.h"

#include "ParserFuzzInput.h"

#include <sstream>
#include <string>

// The input bytes become an XML archive, the archive fills the holder, and the container is bound
// to a single root node. The control that comes back is played; an empty holder or a null control
// means nothing is played.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    if (!ready)
        return 0;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    VFS::LoaderXml ar(stream, tesk::vfs::Path("scenes\\anims\\fuzz.xml"));
    Ovek::AnimaContainerPtr holder;
    LoadAnimaContainerRef(ar, holder, "Anima.Container");
    if (!holder)
        return 0;
    Ovek::SGxNodePtr root(new Ovek::SGxPosition(Vector3(0, 0, 0), nullptr));
    boost::intrusive_ptr<Ovek::AnimaControl> control = Ovek::AnimaContainer::bind(*holder, root.get());
    if (control) {
        control->play();
        // Ten steps of 0.25 advance the control by 2.5 in all.
        for (int step = 0; step < 10; ++step)
            control->update(0.25f);
    }
    return 0;
}
