// Engine reads beside their yardsticks: mounting a package with one large folder beside a plain
// minizip walk of its directory, loose-file reads through the file system beside fopen/fread, and
// JPEG decoding into a picture beside libjpeg decoding into a buffer.
// Run it on one core: taskset -c 2 ./bench_reads --benchmark_repetitions=5
#include "RatioReporter.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ImageLib.LoadJPG.h"
#include "tesk/core/Vfs.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These sizes are repeated by hand in the labels main gives the reporter, so change both together.
// BM_MinizipWalk also checks its member count against kFlatFiles.
constexpr int kFlatFiles = 10000;  // files in the package's one folder
constexpr int kLooseFiles = 3000;  // loose files, in 30 folders
constexpr int kJpegSide = 2048;

// The two loose lists run in step: entry i of each names the same file, once relative to the data
// folder and once as a full path. That is what makes BM_LooseReads and BM_FopenReads read the same
// bytes in the same order.
struct Fixture
{
    fs::path root;
    fs::path package;
    std::vector<std::string> looseNames;  // engine paths
    std::vector<std::string> loosePaths;  // host paths
    std::vector<uint8_t> jpeg;
};

// File i gets 10 to 69 lines, repeating every 60 files: i = 59 gives 69 lines and i = 60 is back
// to 10. At about 32 bytes a line the largest stays near 2 KB, far below the readers' 64 KB
// buffer.
std::string LooseText(int i)
{
    std::string text;
    for (int line = 0; line < 10 + i % 60; ++line)
        text += "<Node name=\"n" + std::to_string(line) + "\" value=\"" + std::to_string(i * line % 9973) + "\"/>\n";
    return text;
}

std::vector<uint8_t> MakeJpeg()
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and grows it as needed;
    // the caller must free it.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kJpegSide;
    cinfo.image_height = kJpegSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so that field has to be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(kJpegSide * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, so the row number is taken before the row
        // is filled.
        const unsigned y = cinfo.next_scanline;
        for (int x = 0; x < kJpegSide; ++x) {
            // Each channel wraps to 8 bits. At x = 100, y = 50 the pixel is 86, 94 (350 - 256), 78
            // (5000 >> 6).
            row[size_t(x) * 3] = uint8_t(x ^ y);
            row[size_t(x) * 3 + 1] = uint8_t(x * 3 + y);
            row[size_t(x) * 3 + 2] = uint8_t((x * y) >> 6);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    // Finishing flushes the last bytes and settles out and size, so the copy below must come after
    // it.
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&cinfo);
    return bytes;
}

// Builds the files and the JPEG on the first call and returns the same fixture afterwards. Each
// benchmark calls it before its timed loop, so the building is not measured, whichever benchmark a
// filter lets run first.
const Fixture& Data()
{
    static Fixture fixture = [] {
        Fixture f;
        std::string pattern = (fs::temp_directory_path() / "reads-bench-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the X's in place, so pattern holds the real
        // name only after this call.
        if (!mkdtemp(pattern.data()))
            std::abort();
        f.root = pattern;
        fs::create_directories(f.root / "_datapaks");
        f.package = f.root / "_datapaks" / "flat.pak";
        zipFile zip = zipOpen64(f.package.c_str(), 0);
        for (int i = 0; i < kFlatFiles; ++i) {
            const std::string name = "flat/file" + std::to_string(i) + ".txt", text = std::to_string(i);
            zip_fileinfo info{};
            // Method 0 stores the member uncompressed.
            zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
            zipWriteInFileInZip(zip, text.data(), unsigned(text.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        for (int i = 0; i < kLooseFiles; ++i) {
            // The files spread evenly, 100 to a folder: file 31 becomes level1/objects/obj31.xml.
            const std::string relative = "level" + std::to_string(i % 30) + "/objects/obj" + std::to_string(i) + ".xml";
            const fs::path host = f.root / "_datadirs" / relative;
            fs::create_directories(host.parent_path());
            // The temporary stream closes at the end of this statement, so the text is written out
            // before anything reads it.
            std::ofstream(host, std::ios::binary) << LooseText(i);
            f.looseNames.push_back(relative);
            f.loosePaths.push_back(host.string());
        }
        f.jpeg = MakeJpeg();
        // The engine side is given names relative to this folder, such as _datadirs, while the
        // yardsticks use full host paths.
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(f.root.c_str(), true));
        std::atexit([] { fs::remove_all(Data().root); });
        return f;
    }();
    return fixture;
}

// Init and Shutdown sit inside the timed loop, so their cost counts towards the mount.
void BM_MountFlatPackage(benchmark::State& state)
{
    Data(); // writes the package the mount reads
    for (auto _ : state) {
        tesk::vfs::Init();
        tesk::vfs::MountPak("_datapaks\\flat.pak", "");
        tesk::vfs::Shutdown();
    }
}
BENCHMARK(BM_MountFlatPackage)->Unit(benchmark::kMillisecond);

// Every member's name and place: what any reader of the package's directory has to do.
void BM_MinizipWalk(benchmark::State& state)
{
    const Fixture& f = Data();
    for (auto _ : state) {
        unzFile zip = unzOpen64(f.package.c_str());
        char name[256];
        int members = 0;
        // The step past the last member returns a code other than UNZ_OK and ends the walk. If the
        // package did not open, the first call fails too, and the count of 0 is caught below.
        for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
            unz_file_info64 info;
            unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
            benchmark::DoNotOptimize(name);
            ++members;
        }
        unzClose(zip);
        if (members != kFlatFiles)
            state.SkipWithError("the package lost members");
    }
}
BENCHMARK(BM_MinizipWalk)->Unit(benchmark::kMillisecond);

// Mounting is done once outside the loop, so a pass times only opening, reading and closing the
// 3000 files.
void BM_LooseReads(benchmark::State& state)
{
    const Fixture& f = Data();
    tesk::vfs::Init();
    tesk::vfs::MountDataDirs("_datadirs");
    std::vector<char> sink(1 << 16);
    for (auto _ : state) {
        for (const std::string& name : f.looseNames) {
            auto in = tesk::vfs::Open(name.c_str(), 20);
            // A read that cannot fill the buffer sets the stream's fail state, which ends the
            // loop; these small files take one read each. A null stream skips the loop.
            while (in && in->read(sink.data(), std::streamsize(sink.size())))
                ;
            benchmark::DoNotOptimize(sink.data());
        }
    }
    tesk::vfs::Shutdown();
}
BENCHMARK(BM_LooseReads)->Unit(benchmark::kMillisecond);

void BM_FopenReads(benchmark::State& state)
{
    const Fixture& f = Data();
    std::vector<char> sink(1 << 16);
    for (auto _ : state) {
        for (const std::string& path : f.loosePaths) {
            FILE* file = std::fopen(path.c_str(), "rb");
            // A short count means the end of the file, so each of these files takes a single
            // fread.
            while (file && std::fread(sink.data(), 1, sink.size(), file) == sink.size())
                ;
            if (file)
                std::fclose(file);
            benchmark::DoNotOptimize(sink.data());
        }
    }
}
BENCHMARK(BM_FopenReads)->Unit(benchmark::kMillisecond);

// Creating the stream and reading its pixels are both timed, as the yardstick times its header and
// its scanlines. The 16 MB picture is allocated once, outside the loop.
void BM_JpegPicture(benchmark::State& state)
{
    const Fixture& f = Data();
    std::vector<uint8_t> picture(size_t(kJpegSide) * kJpegSide * 4);
    for (auto _ : state) {
        auto stream = ImageLib::JPGStream::Create(f.jpeg, ImageLib::kOpenColourAlpha, "bench.jpg");
        if (!stream || !stream->ReadPixels(nullptr, picture.data(), Fendle::Image::PFxRGBA))
            state.SkipWithError("the picture did not decode");
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_JpegPicture)->Unit(benchmark::kMillisecond);

void BM_LibjpegDecode(benchmark::State& state)
{
    const Fixture& f = Data();
    std::vector<uint8_t> picture(size_t(kJpegSide) * kJpegSide * 4);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, f.jpeg.data(), f.jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        // jpeg_read_header picks a default output format, so this must follow it and come before
        // jpeg_start_decompress. BGRA gives the four bytes per pixel that the buffer and row step
        // are sized for.
        cinfo.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = picture.data() + size_t(cinfo.output_scanline) * kJpegSide * 4;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

} // namespace

// The names must match the registered functions exactly, since the table silently drops a pair
// with a missing time. None of these uses UseRealTime, so the ratios compare CPU time.
int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    reporter.Pair("mount 10000 files", "BM_MountFlatPackage", "BM_MinizipWalk");
    reporter.Pair("3000 loose reads", "BM_LooseReads", "BM_FopenReads");
    reporter.Pair("JPEG 2048x2048", "BM_JpegPicture", "BM_LibjpegDecode");
    return bench::RunWithRatios(argc, argv, reporter, "yardstick");
}
