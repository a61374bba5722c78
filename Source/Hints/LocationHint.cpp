// Reading a location's hint states, switching them, and their developer overlay.
#include "Hints/LocationHint.h"

#include "Events/ContentXml.h"
#include "Events/GameNames.h"
#include "Events/Screen.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/TeskCommon.h"

namespace {

// Whether the element's enclosing path ends in a "State" element.
bool ParentIsState(const nstd::string& section)
{
    // The size test comes first because the subtraction would wrap around for a shorter path. The
    // character before the match must be a slash: "Hint/State" and a bare "State" pass, while
    // "Hint/OldState" fails.
    const std::string_view path = section.view();
    constexpr std::string_view kState = "State";
    return path.size() >= kState.size() && path.substr(path.size() - kState.size()) == kState &&
           (path.size() == kState.size() || path[path.size() - kState.size() - 1] == '/');
}

} // namespace

LocationHint::LocationHint(const nstd::string& locationFolder)
{
    Ovek::Generator<GameEvent_HintState>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_Success_Hint>::Instance().Subscribe(this, 0);
    Load(locationFolder);
    // The address is taken only after Load has returned, because push_back can move the records
    // while the list still grows. With no states, current stays null and GetCurrentState returns
    // null.
    if (!states.empty())
        current = &states.front();
}

// Reads the file in one pass over its start tags, without building a tree. A State tag adds a
// record, and the Dialog and Object tags that follow fill the record at the back of the list, so
// file order matters.
void LocationHint::Load(const nstd::string& locationFolder)
{
    tesk::vfs::Path file;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(locationFolder), kFileName, file))
        return;
    ContentXmlReader reader;
    if (!reader.OpenTelling(file, "location's hint file"))
        return;
    // A "Hint" without states is a location without story hints; a file without "Hint" is
    // a mistake.
    bool found = false;
    // The names are looked up once the location's levels are read (the location board).
    tesk::CollectNames collect(names);
    reader.Takes({{"", "Hint"}, {"Hint", "State"}, {"State", "Dialog"}, {"State", "Object"}});
    while (reader.NextStartTag()) {
        const Fendle::XMLElement& element = reader.Element();
        const nstd::string& tag = element.GetValue();
        if (tag == "Hint" && element.GetSection().empty()) {
            // Only a Hint element at the top of the file counts; one nested deeper does not
            // satisfy the check after the loop.
            found = true;
        } else if (tag == "State" && element.GetSection() == "Hint") {
            const nstd::string name = reader.Attribute("name", tesk::kText);
            bool used = false;
            // Names are kept unique within states, so SelectState can stop at its first match.
            for (const HintStateRecord& state : states)
                used = used || state.name == name;
            if (used)
                continue;
            HintStateRecord state;
            state.name = name;
            // The level has to be stored before the state's objects are read, since each Object
            // name is read together with the level of its state.
            state.level = reader.Attribute("level", game_names::kLevel);
            // A state without this attribute charges the hint.
            state.spend_hint = reader.Flag("spend_hint", true);
            states.push_back(state);
        } else if (tag == "Dialog" && ParentIsState(element.GetSection()) && !states.empty()) {
            states.back().dialogs.push_back(reader.Attribute("path", game_names::kDialogFile));
        } else if (tag == "Object" && ParentIsState(element.GetSection()) && !states.empty()) {
            // An object of the state's level.
            const nstd::string& level = states.back().level;
            // The view points into the string held by the last record. It stays valid here because
            // no state is added during the call.
            states.back().objects.push_back(
                reader.Attribute("name", game_names::kObject, std::string_view(level.c_str(), level.size())));
        }
    }
    if (!found)
        reader.TellLacking("location's hint file", "Hint element");
}

// Matches the whole name and moves only the pointer; the records themselves stay as loaded.
void LocationHint::SelectState(const nstd::string& name)
{
    for (const HintStateRecord& state : states)
        if (state.name == name) {
            current = &state;
            return;
        }
}

// Darkens the whole screen first, then writes the dialogs in the left column, the objects in the
// right one, and the last success names further down on the left.
void LocationHint::DrawDebug(Fendle::Graphics& graphics) const
{
    if (!tesk::gDeveloperMode)
        return;
    graphics.SetColor(Ovek::Color(0, 0, 0, 150));
    graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    Fendle::Font* font = resources ? resources->GetFontIfLoaded("FONT_DEVELOP_TEXT_12") : nullptr;
    // Without the font only the dark layer is drawn. This return comes before the font is
    // switched, so there is nothing to restore.
    if (font == nullptr)
        return;
    Fendle::Font* previous = graphics.GetFont();
    graphics.SetFont(font);
    graphics.SetColor(Ovek::kOpaqueWhite);
    // Row i of a list is drawn i line heights below its start: with a height of 12 and a spacing
    // of 2, the fourth dialog (i = 3) is at y = 70 + 42 = 112.
    const int line = font->mHeight + font->mLineSpacing;
    if (current != nullptr) {
        graphics.DrawString("Hint state: name = '" + current->name + "'", 15, 15);
        graphics.DrawString("Dialogs ", 15, 50);
        graphics.DrawString("Objects: ", 512, 50);
        for (size_t i = 0; i < current->dialogs.size(); ++i)
            graphics.DrawString(current->dialogs[i], 15, 70 + int(i) * line);
        for (size_t i = 0; i < current->objects.size(); ++i)
            graphics.DrawString(current->objects[i], 512, 70 + int(i) * line);
    }
    // These names come from the success event and not from a state, so they are drawn even while
    // current is null.
    for (size_t i = 0; i < lastSuccessHint.size(); ++i)
        graphics.DrawString("LastSuccessHint: " + lastSuccessHint[i], 15, 200 + int(i) * line);
    graphics.SetFont(previous);
}
