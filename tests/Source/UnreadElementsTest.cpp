// Every element kind of the sample's content tells an element its reader does not take: one
// unknown child is put into one element of each kind (its file's folder, its file's top element
// and its own name) in a copy of the sample laid over it, the game reads its layouts and every
// location of both editions, each file by its own reader, and each unknown child is told once,
// naming the file, its line, the element and its parent; nothing else is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "Events/GameHost.h"
#include "GameApp.h"
#include "Gui/ChooseDifficulty.h"
#include "Gui/CommonButtons.h"
#include "Gui/GuiDeleteProfile.h"
#include "Gui/GuiGameMenu.h"
#include "Gui/GuiMenu.h"
#include "Gui/GuiNewProfile.h"
#include "Gui/GuiProfile.h"
#include "Gui/GuiVideoChoose.h"
#include "Gui/GuiWidget.h"
#include "Gui/MainScreen.h"
#include "InGame/Game_Board.h"
#include "Location/LocationBoard.h"
#include "SampleContentReading.h"
#include "SampleGameApp.h"
#include "SampleProgram.h"
#include "Settings/GameStructure.h"
#include "Source/Gui/GuiTestSupport.h"
#include "core/LogCapture.h"
#include "core/TempFolder.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/misc/AppProps.h"
#include "tesk/misc/KbdBinds.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUnknown = "ZzUnread";

std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

fs::path ProjectFolder() { return fs::path(TESK_TEST_DATA_DIR).parent_path().parent_path().parent_path(); }

std::string Folded(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return path;
}

// One unknown child put into an element of a content file.
struct Insertion {
    std::string file;    // as the content names it
    std::string parent;  // the element it is put into
    int line = 0;        // where it stands
    std::string kind;
};

// The elements of an XML text with where a child can be put: before the end tag, or into a
// self-closing tag made into a start and an end tag. Comments, declarations and quoted values
// are passed over.
struct ElementSpot {
    std::string name;
    std::string parentPath;  // "Root/.../Parent"
    size_t at = 0;           // where the child goes
    bool selfClosing = false;
};

std::vector<ElementSpot> ScanElements(const std::string& text)
{
    std::vector<ElementSpot> spots;
    std::vector<ElementSpot> open;
    auto pathOf = [&] {
        std::string path;
        for (const ElementSpot& element : open)
            path += (path.empty() ? "" : "/") + element.name;
        return path;
    };
    for (size_t i = text.find('<'); i != std::string::npos && i < text.size(); i = text.find('<', i)) {
        if (text.compare(i, 4, "<!--") == 0) {
            const size_t end = text.find("-->", i);
            i = end == std::string::npos ? text.size() : end + 3;
        } else if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
            const size_t end = text.find('>', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (text.compare(i, 2, "</") == 0) {
            if (!open.empty()) {
                ElementSpot spot = open.back();
                open.pop_back();
                spot.at = i;
                spots.push_back(spot);
            }
            i = text.find('>', i);
        } else {
            size_t end = i + 1;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '/' &&
                   text[end] != '>')
                ++end;
            ElementSpot spot;
            spot.name = text.substr(i + 1, end - i - 1);
            spot.parentPath = pathOf();
            char quote = 0;
            while (end < text.size() && (quote || text[end] != '>')) {
                if (quote && text[end] == quote)
                    quote = 0;
                else if (!quote && (text[end] == '"' || text[end] == '\''))
                    quote = text[end];
                ++end;
            }
            if (end >= text.size())
                break;
            if (text[end - 1] == '/') {
                spot.at = end - 1;
                spot.selfClosing = true;
                spots.push_back(spot);
            } else {
                open.push_back(spot);
            }
            i = end + 1;
        }
    }
    return spots;
}

int LineAt(const std::string& text, size_t at) { return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n')); }

// The content's XML files by the path the game names them with: the packages' sources, the
// later overriding the earlier as the packages do.
std::map<std::string, fs::path> ContentFiles()
{
    std::map<std::string, fs::path> files;
    for (const char* part : {"base", "world", "patch"}) {
        const fs::path root = ProjectFolder() / "content" / part;
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                files[fs::relative(entry.path(), root).generic_string()] = entry.path();
    }
    return files;
}

// Files with readers of their own words: string tables and resource manifests refuse any
// element they do not hold, and tell it so (and the saved files are none of the content's).
bool ReadByItsOwnWords(const std::string& text)
{
    return text.find("<StringTable") != std::string::npos || text.find("<ResourceManifest") != std::string::npos;
}

// Readers that take every child of these, whatever its name: a property's element name is its
// key (the properties and a scene's user properties), so no child of theirs is unknown.
bool TakesAnyChild(const std::string& parent) { return parent == "Props" || parent == "UserProps"; }

// A copy of the sample game's folder and its edition's: the packages are the sample's own (a
// link, as the edition's are), the loose files copies (the game refuses loose files whose links
// lead out of their folder), and the executable left out.
void CopyGameFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    fs::create_directory_symlink(fs::canonical(from / "_datapaks"), to / "_datapaks");
    fs::copy(from / "_datadirs", to / "_datadirs", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

class UnreadElementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::EditionBuilt())
            GTEST_SKIP() << "the sample content is not built";
        gTold.clear();
        tesk::ForgetNamesTold();
        mPrevious = SetContentErrorListener(&Collect);
        mListening = true;
    }
    void TearDown() override
    {
        if (mListening)
            SetContentErrorListener(mPrevious);
    }

    // Puts one unknown child into the first element of each kind, in files laid under the
    // copy's loose files; returns the insertions.
    std::vector<Insertion> Insert(const fs::path& looseFolder)
    {
        std::vector<Insertion> insertions;
        std::set<std::string> kinds;
        for (const auto& [contentPath, source] : ContentFiles()) {
            // A loose file of the game's (the edition's own properties) stands over the packages.
            const fs::path target = looseFolder / contentPath;
            std::string text = ReadWholeFile(fs::exists(target) ? target.string() : source.string());
            if (ReadByItsOwnWords(text))
                continue;
            const std::string folder = contentPath.substr(0, contentPath.find('/'));
            std::vector<std::pair<size_t, ElementSpot>> chosen;
            for (const ElementSpot& spot : ScanElements(text)) {
                const std::string root = spot.parentPath.empty() ? spot.name : spot.parentPath.substr(0, spot.parentPath.find('/'));
                const std::string kind = folder + " | " + root + " | " + spot.name;
                if (!TakesAnyChild(spot.name) && kinds.insert(kind).second)
                    chosen.emplace_back(spot.at, spot);
            }
            if (chosen.empty())
                continue;
            // Lines do not move: each child is put on a line of its element, which keeps its place.
            for (const auto& [at, spot] : chosen)
                insertions.push_back({contentPath, spot.name, LineAt(text, at), folder + " | " + spot.name});
            // From the end backwards, so that each place stays where it was found.
            std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& [at, spot] : chosen) {
                const std::string child = std::string("<") + kUnknown + "/>";
                if (spot.selfClosing)
                    text.replace(at, 2, ">" + child + "</" + spot.name + ">");
                else
                    text.insert(at, child);
            }
            fs::create_directories(target.parent_path());
            fs::remove(target);
            WriteWholeFile(target.string(), text);
        }
        return insertions;
    }

    // The layouts and every location of both lists, as the game reads them.
    void ReadEverything(const tesk::ReadLog& log, const fs::path& game, std::set<std::string>& filesRead)
    {
        TempFolder data;
        LogCapture capture;
        sampletest::ScopedSampleProgram program;
        ASSERT_TRUE(program.Start("unreadtest", data.Path(), game));
        tesk::KbdBinds bindings;
        tesk::AppProps props;
        ASSERT_TRUE(tesk::LoadProps(props, "properties.xml"));
        // The edition the properties make, as the program's start takes it from them.
        struct Edition {
            explicit Edition(bool on) { gCollectorsEdition = on; }
            ~Edition() { gCollectorsEdition = false; }
        } edition(props.GetBool("CollectorsEdition", false));
        GameApp app;
        ASSERT_NO_FATAL_FAILURE(sampletest::LoadSampleGame(app));
        Fendle::WidgetManager* manager = dynamic_cast<Fendle::WidgetManager*>(app.WidgetManager());
        ASSERT_NE(manager, nullptr);
        manager->SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
        contentreading::BuildLayouts();
        const GameStructure& structure = app.Structure();
        const int entries = int(structure.StoryList().size() + structure.ExtraList().size());
        ASSERT_GT(entries, 0);
        for (int entry = 0; entry < entries; ++entry) {
            app.StartListEntry(entry);
            for (int frames = 0; app.LocationScreen() != nullptr && frames < 20000; ++frames) {
                app.UpdateF(2);
                tesk::thread::Sleep(1);
            }
            EXPECT_EQ(app.LocationScreen(), nullptr) << "the location loads";
        }
        if (app.GetGameBoard() != nullptr)
            app.RemoveGameBoard();
        for (const tesk::ReadLogEntry& entry : log.Entries())
            filesRead.insert(Folded(entry.file));
    }

    ContentErrorListener mPrevious = nullptr;
    bool mListening = false;
};

TEST_F(UnreadElementsTest, AnUnknownChildOfEveryElementKindOfBothEditionsIsToldOnceWithItsFileLineAndParent)
{
    TempFolder copy;
    const fs::path game = fs::path(copy.Path()) / "game";
    CopyGameFolder(sampletest::kGameFolder, game);
    CopyGameFolder(sampletest::kGameFolder / "ce", game / "ce");
    std::vector<Insertion> insertions = Insert(game / "_datadirs");
    ASSERT_FALSE(insertions.empty());
    // The edition's own files are changed where they stand; the rest as the sample's.
    for (const Insertion& insertion : Insert(game / "ce" / "_datadirs"))
        if (std::none_of(insertions.begin(), insertions.end(), [&](const Insertion& known) {
                return known.file == insertion.file && known.line == insertion.line && known.parent == insertion.parent;
            }))
            insertions.push_back(insertion);

    std::set<std::string> filesRead;
    {
        tesk::ReadLog log;
        ASSERT_NO_FATAL_FAILURE(ReadEverything(log, game, filesRead));
    }
    {
        tesk::ReadLog log;
        ASSERT_NO_FATAL_FAILURE(ReadEverything(log, game / "ce", filesRead));
    }

    // Each insertion into a file the game read: told once, in the one wording.
    std::vector<bool> expected(gTold.size(), false);
    std::ostringstream missing;
    int checked = 0;
    for (const Insertion& insertion : insertions) {
        if (filesRead.count(Folded(insertion.file)) == 0)
            continue;
        ++checked;
        const std::string wanted = Folded(insertion.file) + ", line " + std::to_string(insertion.line) +
                                   ": element \"" + Folded(kUnknown) + "\" is not read in \"" +
                                   Folded(insertion.parent) + "\"";
        int found = 0;
        for (size_t i = 0; i < gTold.size(); ++i)
            if (Folded(gTold[i]).rfind(wanted, 0) == 0) {
                ++found;
                expected[i] = true;
            }
        if (found != 1)
            missing << "  " << insertion.file << ", line " << insertion.line << " in <" << insertion.parent
                    << ">: told " << found << " times\n";
    }
    RecordProperty("element_kinds_checked", checked);
    EXPECT_GT(checked, 50) << "the check reaches the element kinds of the content";
    EXPECT_TRUE(missing.str().empty()) << "unknown children not told once:\n" << missing.str();
    std::ostringstream others;
    for (size_t i = 0; i < gTold.size(); ++i)
        if (!expected[i])
            others << "  " << gTold[i] << '\n';
    EXPECT_TRUE(others.str().empty()) << "told besides the unknown children:\n" << others.str();
}

} // namespace
