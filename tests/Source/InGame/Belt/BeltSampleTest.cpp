// The sample game's belt: its file reads without a content error for the Shore, every item
// has its picture, and the belt with its items matches its picture; nothing a player must
// click in any location lies under the shown belt or under a button of the display.
#include "InGame/Belt/NewBeltPackWidget.h"

#include "GAME/LocationLoadProgress.h"
#include "Gui/CommonButtons.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/InfoWindow.h"
#include "Location/LocationBoard.h"
#include "Settings/GameStructure.h"

#include "SampleContentTest.h"
#include "Source/GameObjects/ObjectTestSupport.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using goldentest::PixelAt;

class BeltSampleTest : public sampletest::SampleContentTest {
protected:
    void TearDown() override
    {
        if (!resources)
            return;
        manager.RemoveAllWidgets(false, false);
        belt.reset();
        SampleContentTest::TearDown();
    }

    boost::intrusive_ptr<NewBeltPackWidget> belt;
};

TEST_F(BeltSampleTest, TheShoreBeltReadsItsItemsAndMatchesItsPicture)
{
    objtest::ErrorWatch watch;
    belt = new NewBeltPackWidget(nstd::string("shore"));
    EXPECT_TRUE(objtest::Errors().empty()) << objtest::Errors().front();
    ASSERT_EQ(belt->GetDescriptions().size(), 7u);  // with the boathouse's iron key
    EXPECT_EQ(belt->FindInfo(nstd::string("lit_lantern"))->mergeCount, 3);
    EXPECT_EQ(belt->FindInfo(nstd::string("toolbox"))->level_path, nstd::string("Toolbox"));
    EXPECT_EQ(belt->GetRect(), Fendle::TRect<int>(152, 676, 720, 92));
    manager.AddWidget(belt.get());
    for (const char* id : {"key", "toolbox", "lantern", "wick"}) {
        GameEvent_BeltPack record;
        record.do_ = GameEvent_BeltPack::kBornNoPerformance;
        record.id = nstd::string(id);
        belt->OnBeltPack(record);
    }
    for (int frame = 0; frame < 50; ++frame)
        belt->UpdateF(2.0f);
    ASSERT_EQ(belt->GetItemCount(), 4);
    for (int i = 0; i < belt->GetItemCount(); ++i)
        EXPECT_NE(belt->GetItem(i)->GetPicture(), nullptr) << belt->GetItem(i)->GetId().str();
    // Two parts of the key: the count shows under its slot.
    belt->GetItem(0)->count = belt->GetItem(0)->shownCount = 2;

    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    auto picture = frame.Draw(720, 92, 0xFF000000u, [&](Fendle::Graphics& graphics) { belt->Draw(graphics); });
    // The strap's outline (#2A1A0C, 3 pixels wide at its left edge) from its recipe.
    EXPECT_EQ(PixelAt(*picture, 2, 46), 0xFF2A1A0Cu);
    goldentest::ExpectGolden(*picture, "sample_belt");
}

// Whether the object can ever take a click: enabled at the start or in one of its states.
bool EverEnabled(const GameObject& object)
{
    const GameObjects_Settings& settings = object.Settings();
    if (settings.defaultStateFlags.enable)
        return true;
    for (const StateInfo& state : settings.states)
        if (state.enable)
            return true;
    return false;
}

// The display's buttons as their layout places them (centre and size), both editions' alike.
std::vector<std::pair<std::string, Fendle::TRect<int>>> DisplayButtons()
{
    std::vector<std::pair<std::string, Fendle::TRect<int>>> buttons;
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(tesk::vfs::Path("guis/game_gui/game_gui.xml"),
                                                           tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream)
        return buttons;
    const std::string text((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
    const std::regex button(R"re(<Button id="(\w+)"[^>]*rect="(\d+) (\d+) (\d+) (\d+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), button), end; it != end; ++it) {
        const int w = std::stoi((*it)[4]), h = std::stoi((*it)[5]);
        buttons.push_back({(*it)[1], Fendle::TRect<int>(std::stoi((*it)[2]) - w / 2, std::stoi((*it)[3]) - h / 2, w, h)});
    }
    return buttons;
}

bool Overlap(const Fendle::TRect<int32_t>& a, const Fendle::TRect<int>& b)
{
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
}

// No object of an ordinary level that can take a click lies under a button of the display,
// whose click would open the button instead (the guide's button over a find, say).
TEST_F(BeltSampleTest, NothingToClickLiesUnderTheDisplaysButtons)
{
    const auto buttons = DisplayButtons();
    ASSERT_GE(buttons.size(), 8u) << "the display's layout was read";
    GameStructure structure;
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    for (const LocationDesc& desc : structure.LocationDescs()) {
        LocationLoadProgress progress;
        progress.stop = false;
        LocationBoardPtr board(new LocationBoard(nullptr, &desc, progress));
        board->RestoreState(progress);
        for (const Level_BoardPtr& level : board->Levels()) {
            if (level->IsPopup())
                continue;
            for (const GameObjectPtr& object : level->Objects()) {
                const Fendle::TRect<int32_t> area = object->GetRect();
                if (area.mWidth <= 0 || !EverEnabled(*object))
                    continue;
                for (const auto& [id, rect] : buttons)
                    EXPECT_FALSE(Overlap(area, rect)) << desc.name.c_str() << "/" << level->GetLevelName().c_str() << ": "
                                                      << object->GetName().c_str() << " under the button " << id;
            }
        }
    }
}

// Every object of every ordinary level that can take a click lies wholly above the shown
// belt or beside it, so a player reaches all of it while the belt is out. A popup's "OK" stands wholly
// under the popup's frame and above the belt.
TEST_F(BeltSampleTest, NothingToClickLiesUnderTheShownBelt)
{
    belt = new NewBeltPackWidget(nstd::string("shore"));
    const Fendle::TRect<int> shown = belt->GetRect();
    const int beltTop = shown.mY;
    ASSERT_GT(beltTop, 600);
    GameStructure structure;
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    SetGuiBoxLookup([&structure](const nstd::string& id) { return structure.GetBox(id); });
    int checked = 0;
    for (const LocationDesc& desc : structure.LocationDescs()) {
        LocationLoadProgress progress;
        progress.stop = false;
        LocationBoardPtr board(new LocationBoard(nullptr, &desc, progress));
        board->RestoreState(progress);
        for (const Level_BoardPtr& level : board->Levels()) {
            const std::string where = std::string(desc.name.c_str()) + "/" + level->GetLevelName().c_str();
            if (level->IsPopup()) {
                const Fendle::TRect<int>& rect = level->Content().levelRect;
                boost::intrusive_ptr<InfoWindow> frame = MakeBoxFrame("POPUP", rect.mWidth, rect.mHeight);
                const int frameBottom = rect.mY - frame->Top() / 2 + frame->Height();
                boost::intrusive_ptr<GuiNodeButton> ok = CreateCommonButton("popup_close", nullptr, rect);
                ASSERT_NE(ok, nullptr);
                EXPECT_GE(ok->mY, frameBottom) << where << ": the OK over the frame's edge";
                EXPECT_LE(ok->mY + ok->mHeight, beltTop) << where << ": the OK under the belt";
                continue;
            }
            for (const GameObjectPtr& object : level->Objects()) {
                const Fendle::TRect<int32_t> area = object->GetRect();
                const bool beside = area.mX + area.mWidth <= shown.mX || area.mX >= shown.mX + shown.mWidth;
                if (area.mWidth <= 0 || beside || !EverEnabled(*object))
                    continue;
                ++checked;
                EXPECT_LE(area.mY + area.mHeight, beltTop) << where << ": " << object->GetName().c_str();
            }
        }
    }
    SetGuiBoxLookup(nullptr);
    EXPECT_GT(checked, 50) << "the levels were walked";
}

} // namespace
