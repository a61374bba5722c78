// libFuzzer target: a particle system file read into a definition, which then runs for a
// few seconds of emission and motion.
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/particle_system.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("particle-system", {"scenes/particles/fuzz.xml"});
    if (!folder.Write("scenes/particles/fuzz.xml", data, size))
        return 0;
    bool readOk = false;
    const tesk::vfs::Path path("scenes/particles/fuzz.xml");
    std::unique_ptr<Ovek::particle_system_definition> definition =
        Ovek::BuildDefinitionFromFile(path, nstd::string(), VFS::ResScope{nullptr, path.Folder()}, readOk);
    if (!definition)
        return 0;
    Ovek::particle_system system(*definition, TVector2<float>(100.0f, 100.0f), 0.0f, TVector2<float>(1.0f, 0.0f));
    const Ovek::SGxContext context;
    for (int step = 0; step < 20 && system.update(0.1f, context); ++step) {
        if (step == 10)
            system.stop_emission();
    }
    return 0;
}
