// XML load speed: the reader archive read the way the level, scene and layout readers read
// their files (children in order, element names told apart by several comparisons, a few
// attributes present and more asked for in vain, numbers and words from their values) over
// a content-sized document and a 5 MB one, the large one beside TinyXML parsing the same text
// and walking it the same way through its public interface; and the pull parser over the
// content-sized document.
// Run it on one core, the two taking turns:
//   taskset -c 2 ./bench_xml --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "RatioReporter.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// About the shape of a large level file: a few hundred objects of five elements each.
constexpr int kObjectCount = 500;
// The large document: about 5 MB of the same objects.
constexpr int kLargeObjectCount = 16000;

// Builds the whole text from the object index, so a given count always yields the same bytes. An
// Enter element precedes GameObjects, which makes the walks pass over a sibling they don't want,
// and the comments make both parsers skip nodes that carry no data.
std::string MakeDocument(int objects)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- A level of generated objects. -->\n"
                      "<Scene>\n  <Enter><TaskList id=\"arrived\"/></Enter>\n  <GameObjects rect=\"512 384 1024 768\">\n";
    for (int i = 0; i < objects; ++i) {
        // The remainders keep positions within 1024 by 768 however many objects there are: object
        // 1500 lies at 476, 732 with angle 60.
        const std::string n = std::to_string(i), x = std::to_string(i % 1024), y = std::to_string(i % 768);
        xml += "    <!-- Object " + n + ": picked up and carried. -->\n"
               "    <GameObject name=\"obj" + n + "\" type=\"ApplyObj\" deselect=\"true\">\n"
               "      <Anima path=\"anims/obj" + n + "\" pos=\"" + x + " " + y + " 10\" scale=\"0.45\" angle=\"" +
               std::to_string(i % 360) + "\"/>\n"
               "      <Collision><CollisionRect center=\"" + x + " " + y + "\" wh=\"56 56\"/></Collision>\n"
               "      <State name=\"shown\" enable=\"false\"><Sound path=\"chime\" volume=\"0.5\"/></State>\n"
               "    </GameObject>\n";
    }
    return xml + "  </GameObjects>\n</Scene>\n";
}

const std::string& Document(int objects)
{
    // The first call builds both documents, whichever size is asked for, and later calls return
    // the same strings. The benchmarks therefore fetch theirs before the timed loop. Any count
    // other than kObjectCount selects the large one.
    static const std::string small = MakeDocument(kObjectCount), large = MakeDocument(kLargeObjectCount);
    return objects == kObjectCount ? small : large;
}

const std::string& Document() { return Document(kObjectCount); }

// What the readers keep of the document.
struct Totals {
    // The archive walk and the TinyXML walk add the same items to the same fields, and the result
    // goes to DoNotOptimize so that the reads can't be dropped as unused. Integers and flags go
    // into sum, string lengths into text.
    int objects = 0;
    long sum = 0;
    float floats = 0;
    size_t text = 0;
};

// ---- The reader archive, as the readers call it ----

template <class F>
void EachChild(VFS::IOArchive& ar, F&& each)
{
    // Each pass enters the next child, runs the callback with the archive standing on it, and
    // leaves again. leaveSection is also called after the enter that fails at the end of the
    // children, so the two calls always come in pairs. The callback must leave the archive on the
    // section where it found it, which nested EachChild calls rely on.
    for (;;) {
        const bool entered = ar.enterNextSection();
        if (entered)
            each();
        ar.leaveSection();
        if (!entered)
            break;
    }
    ar.resetSection();
}

void ReadString(VFS::IOArchive& ar, const char* name, Totals& totals)
{
    // The value is copied into a string of its own, as a reader that keeps it would do. A failed
    // read adds nothing.
    nstd::string value;
    if (VFS::ReadNameAttr(ar, name, tesk::kText, value))
        totals.text += value.size();
}

void ReadAnima(VFS::IOArchive& ar, Totals& totals)
{
    ReadString(ar, "path", totals);
    float pos[3] = {};
    // The first name found wins and the later ones are not tried. The generated document has only
    // pos, so each Anima costs one failed lookup and one hit. values() then reads from the
    // attribute just entered, so nothing may come between the two.
    if (ar.enterAttrib("global_pos") || ar.enterAttrib("pos") || ar.enterAttrib("screen_pos"))
        VFS::SerializeFloatTriple(ar.values(), pos[0], pos[1], pos[2]);
    // The initial values are the defaults for attributes that are absent. The generated Anima has
    // no fps or vis, so those two lookups fail by design and 0 and true remain.
    float scale = 1, angle = 0, fps = 0;
    VFS::TryReadFloatAttr(ar, "scale", scale);
    VFS::TryReadFloatAttr(ar, "angle", angle);
    VFS::TryReadFloatAttr(ar, "fps", fps);
    bool visible = true;
    VFS::TryReadBoolAttr(ar, "vis", visible);
    // For object 1 this adds 1 + 1 + 10 for the position, 0.45 for scale, 1 for angle, 0 for fps
    // and 1 for visible: 14.45.
    totals.floats += pos[0] + pos[1] + pos[2] + scale + angle + fps + float(visible);
}

void ReadCollision(VFS::IOArchive& ar, Totals& totals)
{
    EachChild(ar, [&] {
        if (!ar.isTag("CollisionRect"))
            return;
        Fendle::TPoint<int> center, size;
        VFS::TryReadPointAttr(ar, "center", center);
        VFS::TryReadPointAttr(ar, "wh", size);
        float angle = 0;
        VFS::TryReadFloatAttr(ar, "angle", angle);
        // For object 1 this adds 1 + 1 + 56 + 56 = 114. The angle is absent from the document and
        // adds 0.
        totals.sum += center.x + center.y + size.x + size.y;
        totals.floats += angle;
    });
}

void ReadState(VFS::IOArchive& ar, Totals& totals)
{
    // The State's own attributes are read first, while the archive still stands on it; EachChild
    // then moves on to the Sound elements. ReadObject keeps the same order.
    ReadString(ar, "name", totals);
    bool enable = true;
    VFS::TryReadBoolAttr(ar, "enable", enable);
    totals.sum += enable;
    EachChild(ar, [&] {
        if (!ar.isTag("Sound"))
            return;
        ReadString(ar, "path", totals);
        float volume = 1;
        VFS::TryReadFloatAttr(ar, "volume", volume);
        bool looped = false;
        VFS::TryReadBoolAttr(ar, "looped", looped);
        // The generated Sound has volume 0.5 and no looped attribute, so each one adds 0.5.
        totals.floats += volume + float(looped);
    });
}

void ReadObject(VFS::IOArchive& ar, Totals& totals)
{
    ReadString(ar, "name", totals);
    ReadString(ar, "type", totals);
    bool enable = true, deselect = false;
    VFS::TryReadBoolAttr(ar, "enable", enable);
    VFS::TryReadBoolAttr(ar, "deselect", deselect);
    int clicks = 0;
    // The || serves as control flow: click_count is looked up only if clicks was not read. The
    // document has neither, so both lookups run and clicks stays 0.
    VFS::TryReadIntAttr(ar, "clicks", clicks) || VFS::TryReadIntAttr(ar, "click_count", clicks);
    // With enable absent and so true, deselect given as true, and no clicks, each generated object
    // adds 2.
    totals.sum += enable + deselect + clicks;
    EachChild(ar, [&] {
        if (ar.isTag("Anima"))
            ReadAnima(ar, totals);
        else if (ar.isTag("Collision"))
            ReadCollision(ar, totals);
        else if (ar.isTag("State"))
            ReadState(ar, totals);
    });
    ++totals.objects;
}

void LoaderXmlRead(benchmark::State& state)
{
    const std::string& document = Document(int(state.range(0)));
    for (auto _ : state) {
        // The stream and the archive are created anew in every iteration, so the time covers
        // loading the text, walking it and releasing the archive.
        std::istringstream in(document);
        VFS::LoaderXml ar(in, tesk::vfs::Path("locations\\bench\\gameobjects.xml"));
        Totals totals;
        if (!ar.HasError() && ar.enterNextSection() && ar.isTag("Scene")) {
            EachChild(ar, [&] {
                // The last test alone would reject everything but GameObjects. The earlier ones
                // add the run of name comparisons a real reader makes: an Enter element is settled
                // by the fourth, while GameObjects goes through all five.
                if (ar.isTag("OrbMode") || ar.isTag("CursorMode") || ar.isTag("ScriptObj") || ar.isTag("Enter") ||
                    !ar.isTag("GameObjects"))
                    return;
                Fendle::TRect<int> rect(0, 0, 1024, 768);
                VFS::TryReadRectAttr(ar, "rect", rect);
                // Matches rect[2] in the TinyXML walk, the third number of the attribute. The
                // rectangle set above is the fallback when the attribute is missing.
                totals.sum += rect.mWidth;
                EachChild(ar, [&] {
                    if (ar.isTag("GameObject"))
                        ReadObject(ar, totals);
                });
            });
        }
        ar.leaveSection();
        benchmark::DoNotOptimize(totals);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(LoaderXmlRead)->Arg(kObjectCount)->Arg(kLargeObjectCount)->Unit(benchmark::kMillisecond);

// ---- The same reads through TinyXML ----

bool Is(const TiXmlElement* element, const char* name) { return strcasecmp(element->Value(), name) == 0; }

// Makes a std::string from the value although only its length is used, to match the copy that
// ReadString makes.
void TiString(const TiXmlElement* element, const char* name, Totals& totals)
{
    if (const char* value = element->Attribute(name))
        totals.text += std::string(value).size();
}

// Accepts exactly "true" or text that starts with a nonzero number, so "1" is true and "false" is
// false. A missing attribute returns false and leaves the caller's default in value.
bool TiBool(const TiXmlElement* element, const char* name, bool& value)
{
    const char* text = element->Attribute(name);
    if (!text)
        return false;
    value = std::strcmp(text, "true") == 0 || std::atoi(text) != 0;
    return true;
}

// TinyXML leaves the value untouched when the attribute is missing, so the caller's default
// survives here too.
void TiFloat(const TiXmlElement* element, const char* name, float& value) { element->QueryFloatAttribute(name, &value); }

// Up to n numbers separated by blanks from an attribute.
template <class T>
int TiNumbers(const TiXmlElement* element, const char* name, T* values, int n)
{
    const char* text = element->Attribute(name);
    int count = 0;
    // Each conversion skips leading blanks and sets end just past the number, where the next one
    // starts. For "56 56" the first stops before the blank and the second at the terminator,
    // giving a count of 2. A missing attribute leaves text null and returns 0.
    for (char* end = nullptr; text && count < n; text = end) {
        const T value = sizeof(T) == sizeof(float) ? T(std::strtof(text, &end)) : T(std::strtol(text, &end, 10));
        // No characters used means that no number is left. Without this check the loop would store
        // zeros until n was reached.
        if (end == text)
            break;
        values[count++] = value;
    }
    return count;
}

// Repeats ReadObject and the readers it calls, with the same lookups, defaults and sums. A change
// to one walk has to be made in the other, or the two benchmarks no longer measure the same work.
void TiObject(const TiXmlElement* object, Totals& totals)
{
    TiString(object, "name", totals);
    TiString(object, "type", totals);
    bool enable = true, deselect = false;
    TiBool(object, "enable", enable);
    TiBool(object, "deselect", deselect);
    int clicks = 0;
    object->QueryIntAttribute("clicks", &clicks) == TIXML_SUCCESS ||
        object->QueryIntAttribute("click_count", &clicks) == TIXML_SUCCESS;
    totals.sum += enable + deselect + clicks;
    // The element-only calls pass over comments and text nodes, so the loop sees just Anima,
    // Collision and State.
    for (const TiXmlElement* child = object->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (Is(child, "Anima")) {
            TiString(child, "path", totals);
            float pos[3] = {};
            // Chooses the name in the same order of preference as ReadAnima. If none of the three
            // is present, the lookup of screen_pos fails as well and pos stays all zeros.
            const char* name = child->Attribute("global_pos") ? "global_pos" : child->Attribute("pos") ? "pos" : "screen_pos";
            TiNumbers(child, name, pos, 3);
            float scale = 1, angle = 0, fps = 0;
            TiFloat(child, "scale", scale);
            TiFloat(child, "angle", angle);
            TiFloat(child, "fps", fps);
            bool visible = true;
            TiBool(child, "vis", visible);
            totals.floats += pos[0] + pos[1] + pos[2] + scale + angle + fps + float(visible);
        } else if (Is(child, "Collision")) {
            for (const TiXmlElement* rect = child->FirstChildElement(); rect; rect = rect->NextSiblingElement()) {
                if (!Is(rect, "CollisionRect"))
                    continue;
                int center[2] = {}, size[2] = {};
                TiNumbers(rect, "center", center, 2);
                TiNumbers(rect, "wh", size, 2);
                float angle = 0;
                TiFloat(rect, "angle", angle);
                totals.sum += center[0] + center[1] + size[0] + size[1];
                totals.floats += angle;
            }
        } else if (Is(child, "State")) {
            TiString(child, "name", totals);
            // Belongs to the State and hides the object's flag of the same name, which was already
            // added to the sum above.
            bool enable = true;
            TiBool(child, "enable", enable);
            totals.sum += enable;
            for (const TiXmlElement* sound = child->FirstChildElement(); sound; sound = sound->NextSiblingElement()) {
                if (!Is(sound, "Sound"))
                    continue;
                TiString(sound, "path", totals);
                float volume = 1;
                TiFloat(sound, "volume", volume);
                bool looped = false;
                TiBool(sound, "looped", looped);
                totals.floats += volume + float(looped);
            }
        }
    }
    ++totals.objects;
}

void TinyXmlRead(benchmark::State& state)
{
    const std::string& document = Document(int(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(document);
        // Copies the text out of a stream first, because the archive is also fed from a stream and
        // both sides should carry that cost. Parse needs the terminated string that c_str() gives.
        std::string text(document.size(), '\0');
        in.read(text.data(), std::streamsize(text.size()));
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        Totals totals;
        // After a parse error scene is null, so the loop below does not start and the totals stay
        // zero. Otherwise FirstChildElement passes over the declaration and the leading comment to
        // reach Scene.
        const TiXmlElement* scene = doc.Error() ? nullptr : doc.FirstChildElement();
        for (const TiXmlElement* child = scene && Is(scene, "Scene") ? scene->FirstChildElement() : nullptr; child;
             child = child->NextSiblingElement()) {
            if (Is(child, "OrbMode") || Is(child, "CursorMode") || Is(child, "ScriptObj") || Is(child, "Enter") ||
                !Is(child, "GameObjects"))
                continue;
            int rect[4] = {0, 0, 1024, 768};
            TiNumbers(child, "rect", rect, 4);
            // Adds 1024 for the generated document, from its "512 384 1024 768".
            totals.sum += rect[2];
            for (const TiXmlElement* object = child->FirstChildElement(); object; object = object->NextSiblingElement())
                if (Is(object, "GameObject"))
                    TiObject(object, totals);
        }
        benchmark::DoNotOptimize(totals);
    }
    // Counts the same document size as LoaderXmlRead, so bytes per second can be set side by side.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(TinyXmlRead)->Arg(kObjectCount)->Arg(kLargeObjectCount)->Unit(benchmark::kMillisecond);

void PullParserPass(benchmark::State& state)
{
    tesk::vfs::Init();
    const std::string file = (std::filesystem::temp_directory_path() / "tesk-xml-bench.xml").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(file, std::ios::binary) << Document();
    for (auto _ : state) {
        // The parser only moves forward, so each pass needs a new one, and opening the file is
        // part of the measured time. The element is reused for all the nodes of a pass.
        Fendle::XMLParser parser;
        parser.OpenFile(tesk::vfs::Path(file.c_str(), true));
        Fendle::XMLElement element;
        int nodes = 0;
        while (parser.NextElement(element))
            ++nodes;
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
    // Removal and shutdown come after the timed loop, as the parser reopens the file in every
    // iteration.
    std::filesystem::remove(file);
    tesk::vfs::Shutdown();
}
BENCHMARK(PullParserPass);

} // namespace

int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    // Google Benchmark names a run by its function and argument, as in LoaderXmlRead/500. These
    // strings must keep to that form and change along with the function names and the Arg values
    // registered above.
    reporter.Pair("level-sized XML read", "LoaderXmlRead/" + std::to_string(kObjectCount),
                  "TinyXmlRead/" + std::to_string(kObjectCount));
    reporter.Pair("5 MB XML read", "LoaderXmlRead/" + std::to_string(kLargeObjectCount),
                  "TinyXmlRead/" + std::to_string(kLargeObjectCount));
    return bench::RunWithRatios(argc, argv, reporter, "TinyXML");
}
