// File-system read speed: every member of a package of a few thousand files, beside `unzip -p`.
#include "tesk/core/Vfs.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// About the shape of a content package: many small XML-like texts, some larger blobs.
constexpr int kMemberCount = 3000;
constexpr int kLargeEvery = 50;

// The generated archive and what the benchmarks need to know of it: member names in the order
// written, and the total size before compression.
struct Package
{
    fs::path root;
    fs::path file;
    std::vector<std::string> names;
    int64_t totalBytes = 0;
};

std::string MemberText(int i)
{
    std::string text;
    // Every fiftieth member, starting with 0, gets 4000 lines, which makes 60 large ones. The rest
    // get 20 to 109: member 95 has 20 + 5 = 25. Text depends on i alone, so each run packs the
    // same content.
    const int lines = i % kLargeEvery == 0 ? 4000 : 20 + i % 90;
    for (int line = 0; line < lines; ++line)
        text += "<Node name=\"n" + std::to_string(line) + "\" pos=\"" + std::to_string(line * 37 % 1024) + " " +
                std::to_string(line * 91 % 768) + "\" value=\"" + std::to_string(i * line % 9973) + "\"/>\n";
    return text;
}

const Package& TestPackage()
{
    // Built on the first call and shared by both benchmarks. They call this before their timed
    // loops, so generating and mounting the archive is not measured.
    static Package package = [] {
        Package p;
        // mkdtemp replaces the six X characters in place, so pattern holds the real directory name
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "vfs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        p.root = pattern;
        fs::create_directories(p.root / "_datapaks");
        p.file = p.root / "_datapaks" / "bench.pak";
        zipFile zip = zipOpen64(p.file.c_str(), 0);
        for (int i = 0; i < kMemberCount; ++i) {
            const std::string name = "level" + std::to_string(i % 40) + "/objects/obj" + std::to_string(i) + ".xml";
            const std::string text = MemberText(i);
            zip_fileinfo info{};
            zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0);
            zipWriteInFileInZip(zip, text.data(), unsigned(text.size()));
            zipCloseFileInZip(zip);
            p.names.push_back(name);
            p.totalBytes += int64_t(text.size());
        }
        // Closing writes the zip's central directory, without which the archive can't be read, so
        // it must come before the mount.
        zipClose(zip, nullptr);
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(p.root.c_str(), true));
        tesk::vfs::Init();
        // This folder name must match the one created under the root above.
        tesk::vfs::MountDataPaks("_datapaks", "");
        std::atexit([] {
            tesk::vfs::Shutdown();
            fs::remove_all(TestPackage().root);
        });
        return p;
    }();
    return package;
}

void BM_VfsReadEveryMember(benchmark::State& state)
{
    const Package& package = TestPackage();
    // At 1 MiB the buffer is larger than any member, so the first read comes up short, sets the
    // stream's fail state and ends the loop below.
    std::vector<char> sink(1 << 20);
    for (auto _ : state) {
        for (const std::string& name : package.names) {
            auto in = tesk::vfs::Open(name.c_str(), 20);
            while (in && in->read(sink.data(), std::streamsize(sink.size())))
                ;
            benchmark::DoNotOptimize(sink.data());
        }
    }
    // Throughput counts uncompressed bytes here and in the unzip benchmark, so the two figures
    // compare directly.
    state.SetBytesProcessed(state.iterations() * package.totalBytes);
    state.counters["members"] = kMemberCount;
}
BENCHMARK(BM_VfsReadEveryMember)->Unit(benchmark::kMillisecond);

void BM_UnzipToolSamePackage(benchmark::State& state)
{
    const Package& package = TestPackage();
    // The quotes keep a temporary path with spaces as one shell argument.
    const std::string command = "unzip -p '" + package.file.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("unzip failed or is missing");
    state.SetBytesProcessed(state.iterations() * package.totalBytes);
}
// Real time is needed because unzip runs as a child process, whose CPU time is not charged to this
// one.
BENCHMARK(BM_UnzipToolSamePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
