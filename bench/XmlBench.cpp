// XML load speed: the reader archive and the pull parser over a content-sized document.
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// About the shape of a large scene file: a few thousand nodes with several attributes.
constexpr int kNodeCount = 5000;

const std::string& Document()
{
    static const std::string text = [] {
        std::string xml = "<?xml version=\"1.0\"?>\n<Scene>\n";
        for (int i = 0; i < kNodeCount; ++i)
            xml += "  <Node name=\"n" + std::to_string(i) + "\" pos=\"" + std::to_string(i % 1024) + " " +
                   std::to_string(i % 768) + "\" angle=\"" + std::to_string(i % 360) + "d\" visible=\"1\"/>\n";
        return xml + "</Scene>\n";
    }();
    return text;
}

void LoaderXmlWalk(benchmark::State& state)
{
    for (auto _ : state) {
        std::istringstream in(Document());
        VFS::LoaderXml ar(in, tesk::vfs::Path("scenes\\bench.xml"));
        ar.enterSection("Scene");
        int nodes = 0;
        while (ar.enterSection("Node")) {
            nstd::string name;
            int x = 0, y = 0;
            float angle = 0;
            bool visible = false;
            VFS::ReadStringAttr(ar, "name", name);
            ar.enterAttrib("pos");
            VFS::SerializeIntPair(ar.values(), x, y);
            VFS::TryReadFloatAttr(ar, "angle", angle);
            VFS::SerializeAttr(ar, "visible", visible, false);
            ar.leaveSection();
            ++nodes;
        }
        ar.leaveSection();
        ar.leaveSection();
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(LoaderXmlWalk);

void PullParserPass(benchmark::State& state)
{
    tesk::vfs::Init();
    const std::string file = (std::filesystem::temp_directory_path() / "tesk-xml-bench.xml").string();
    std::ofstream(file, std::ios::binary) << Document();
    for (auto _ : state) {
        Fendle::XMLParser parser;
        parser.OpenFile(tesk::vfs::Path(file.c_str(), true));
        Fendle::XMLElement element;
        int nodes = 0;
        while (parser.NextElement(element))
            ++nodes;
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
    std::filesystem::remove(file);
    tesk::vfs::Shutdown();
}
BENCHMARK(PullParserPass);

} // namespace

BENCHMARK_MAIN();
