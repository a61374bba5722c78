// XML load speed: the reader archive and the pull parser over a content-sized document, and the
// reader archive over a 5 MB document beside TinyXML's own parse and walk of it.
// Run it on one core: taskset -c 2 ./bench_xml --benchmark_repetitions=5
#include "RatioReporter.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// About the shape of a large scene file: a few thousand nodes with several attributes.
constexpr int kNodeCount = 5000;
// The large document: about 5 MB of the same nodes.
constexpr int kLargeNodeCount = 70000;

std::string MakeDocument(int nodes)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<Scene>\n";
    for (int i = 0; i < nodes; ++i)
        xml += "  <Node name=\"n" + std::to_string(i) + "\" pos=\"" + std::to_string(i % 1024) + " " +
               std::to_string(i % 768) + "\" angle=\"" + std::to_string(i % 360) + "d\" visible=\"1\"/>\n";
    return xml + "</Scene>\n";
}

const std::string& Document(int nodes)
{
    static const std::string small = MakeDocument(kNodeCount), large = MakeDocument(kLargeNodeCount);
    return nodes == kNodeCount ? small : large;
}

const std::string& Document() { return Document(kNodeCount); }

void LoaderXmlWalk(benchmark::State& state)
{
    const std::string& document = Document(int(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(document);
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(LoaderXmlWalk)->Arg(kNodeCount)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);

// The same reads done with TinyXML alone: parse, then every node's attributes to numbers.
void TinyXmlWalk(benchmark::State& state)
{
    const std::string& document = Document(int(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(document);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
        int nodes = 0;
        const TiXmlElement* scene = doc.FirstChildElement("Scene");
        for (const TiXmlElement* node = scene ? scene->FirstChildElement("Node") : nullptr; node;
             node = node->NextSiblingElement("Node")) {
            std::string name = node->Attribute("name") ? node->Attribute("name") : "";
            char* end = nullptr;
            const char* pos = node->Attribute("pos");
            const long x = pos ? std::strtol(pos, &end, 10) : 0, y = pos ? std::strtol(end, nullptr, 10) : 0;
            const char* angle = node->Attribute("angle");
            const float a = angle ? std::strtof(angle, nullptr) * 0.017453292f : 0;
            const char* visible = node->Attribute("visible");
            const bool v = visible && std::atoi(visible) != 0;
            benchmark::DoNotOptimize(name);
            benchmark::DoNotOptimize(x + y + a + v);
            ++nodes;
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(TinyXmlWalk)->Arg(kLargeNodeCount)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    reporter.Pair("5 MB XML walk", "LoaderXmlWalk/" + std::to_string(kLargeNodeCount),
                  "TinyXmlWalk/" + std::to_string(kLargeNodeCount));
    return bench::RunWithRatios(argc, argv, reporter, "TinyXML");
}
