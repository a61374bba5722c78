// The sample's whole content read as the game reads it, in both editions: every layout built,
// every location of the story and extra lists loaded with its levels. Nothing is told (every
// name names something), every value a reader takes is read through an accessor that says what
// it is (a name of some kind, a text that names nothing, a number), and every name read is
// collected and looked up by a resolver of its kind.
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

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gTold;
void Collect(const char* text)
{
    gTold.emplace_back(text);
}

// The project's folder, from the test data folder tests/Source/data.
fs::path ProjectFolder()
{
    return fs::path(TESK_TEST_DATA_DIR).parent_path().parent_path().parent_path();
}

// The files the check must reach, as the game names them: the sample's layouts (every file of
// its GUI folders) and every level's objects.
std::vector<std::string> FilesToReach()
{
    std::vector<std::string> files;
    for (const char* part : {"world", "base"}) {
        const fs::path root = ProjectFolder() / "content" / part;
        for (const char* folder : {"guis", "locations"}) {
            if (!fs::exists(root / folder))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
                const std::string name = entry.path().filename().string();
                if (entry.is_regular_file() && entry.path().extension() == ".xml" &&
                    (std::string(folder) == "guis" || name == "gameobjects.xml"))
                    files.push_back(fs::relative(entry.path(), root).generic_string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Lower case with "/" between folders: how the log's file names are compared with the layouts.
std::string Folded(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return path;
}

class ContentNamesCompletenessTest : public ::testing::Test {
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

    // Every layout screen built, then each location of both lists loaded with its levels; the
    // sample, or the collector's edition (its own folder).
    void ReadEverything(const tesk::ReadLog& log, bool edition)
    {
        SCOPED_TRACE(edition ? "the collector's edition" : "the sample");
        const fs::path game = edition ? sampletest::kGameFolder / "ce" : sampletest::kGameFolder;
        TempFolder data;
        LogCapture capture;
        sampletest::ScopedSampleProgram program;
        ASSERT_TRUE(program.Start("namestest", data.Path(), game));
        tesk::AppProps props;
        ASSERT_TRUE(tesk::LoadProps(props, "properties.xml"));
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
            SCOPED_TRACE("list entry " + std::to_string(entry));
            app.StartListEntry(entry);
            for (int frames = 0; app.LocationScreen() != nullptr && frames < 20000; ++frames) {
                app.UpdateF(2);
                tesk::thread::Sleep(1);
            }
            EXPECT_EQ(app.LocationScreen(), nullptr) << "the location loads";
        }
        if (app.GetGameBoard() != nullptr)
            app.RemoveGameBoard();
        mDataFolders.push_back(Folded(data.Path()));
        for (const tesk::ReadLogEntry& entry : log.Entries())
            mFilesRead.insert(Folded(entry.file));
    }

    ContentErrorListener mPrevious = nullptr;
    bool mListening = false;
    std::set<std::string> mFilesRead;
    // The players' files lie there: saved files, read by their own fixed keys, not content.
    std::vector<std::string> mDataFolders;

    bool IsSavedFile(const std::string& file) const
    {
        const std::string folded = Folded(file);
        return std::any_of(mDataFolders.begin(), mDataFolders.end(),
                           [&](const std::string& folder) { return folded.find(folder) != std::string::npos; });
    }
};

TEST_F(ContentNamesCompletenessTest, EveryLayoutAndLocationOfBothEditionsReadsWithNoReportAndEveryValueItsKind)
{
    tesk::ReadLog log;
    ASSERT_NO_FATAL_FAILURE(ReadEverything(log, false));
    ASSERT_NO_FATAL_FAILURE(ReadEverything(log, true));

    std::ostringstream told;
    for (const std::string& text : gTold)
        told << "  " << text << '\n';
    EXPECT_TRUE(gTold.empty()) << "the sample's content tells nothing:\n" << told.str();

    // One line per element and attribute (or name) with the first place it was met.
    std::map<std::string, std::string> undeclared;
    std::map<std::string, std::string> unlooked;
    for (const tesk::ReadLogEntry& entry : log.Entries()) {
        if (IsSavedFile(entry.file))
            continue;
        const std::string place = entry.file + (entry.line > 0 ? ", line " + std::to_string(entry.line) : "");
        const std::string what = entry.what;
        if (what == "read" && entry.kind == nullptr)
            undeclared.emplace("<" + entry.element + "> " + entry.attribute, place);
        else if (what != "read")
            unlooked.emplace(what + " " + entry.element + " \"" + entry.attribute + "\"", place);
    }
    std::ostringstream list;
    for (const auto& [key, place] : undeclared)
        list << "  " << key << "  (" << place << ")\n";
    EXPECT_TRUE(undeclared.empty()) << undeclared.size()
                                    << " values are read without saying what they are:\n"
                                    << list.str();
    list.str("");
    for (const auto& [key, place] : unlooked)
        list << "  " << key << "  (" << place << ")\n";
    EXPECT_TRUE(unlooked.empty()) << unlooked.size() << " names are not looked up:\n" << list.str();

    // The check reaches every layout and level: a file the visits above do not read would go
    // unchecked.
    std::vector<std::string> unread;
    for (const std::string& layout : FilesToReach())
        if (mFilesRead.count(Folded(layout)) == 0)
            unread.push_back(layout);
    std::ostringstream missing;
    for (const std::string& file : unread)
        missing << "  " << file << '\n';
    EXPECT_TRUE(unread.empty()) << "layouts and levels this check does not read:\n" << missing.str();
}

} // namespace
