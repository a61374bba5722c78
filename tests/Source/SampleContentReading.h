// The sample's content read as the game reads it, one part at a time, in a copy that a test may
// change: the program's start (properties, the manifest and its groups, the game structure), the
// layouts the menus build, and each entry of the story and extra lists (a location loaded with
// its levels, never played). Each part is read in a program of its own under a tesk::ReadLog;
// what it read and what it told are kept.
//
// The copy lays every content file that a first reading took over the game as a loose file, so
// that a test rewrites it in place (a value changed by one letter, an element put in) and reads
// again the part that reads it: each file is read by its own reader, once per change.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Dialogs/BlackBar.h"
#include "Dialogs/BlackBarManager.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameEventRecords.h"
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
#include "Gui/SG_Widget.h"
#include "InGame/Game_Board.h"
#include "Location/LocationBoard.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"
#include "SampleGameApp.h"
#include "SampleProgram.h"
#include "Settings/GameStructure.h"
#include "Source/Gui/GuiTestSupport.h"
#include "core/LogCapture.h"
#include "core/TempFolder.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/sound/AmbientTrackList.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppProps.h"
#include "tesk/misc/KbdBinds.h"
#include "tesk/misc/PropertyNames.h"

namespace contentreading {

namespace fs = std::filesystem;

// Lower case with "/" between folders and no leading "./": how file names are compared.
inline std::string Folded(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return path;
}

// The same with the case kept: a file's path below the data root.
inline std::string Slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return path;
}

inline std::vector<std::string>& ToldTexts()
{
    static std::vector<std::string> told;
    return told;
}
inline void NoteTold(const char* text)
{
    ToldTexts().emplace_back(text);
}

// ---------------------------------------------------------------------------------------------
// The text of an XML file, as far as a test changes it: its start tags with their lines.

struct StartTag {
    std::string name;
    std::size_t begin = 0;  // the "<"
    std::size_t end = 0;    // past the ">"
    int line = 0;           // of the "<"
    bool empty = false;     // "<name .../>"
};

inline std::vector<StartTag> StartTags(const std::string& text)
{
    std::vector<StartTag> tags;
    int line = 1;
    std::size_t counted = 0;
    auto lineAt = [&](std::size_t at) {
        line += int(std::count(text.begin() + std::ptrdiff_t(counted), text.begin() + std::ptrdiff_t(at), '\n'));
        counted = at;
        return line;
    };
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            const std::size_t close = text.find("-->", at);
            at = close == std::string::npos ? text.size() : close + 3;
            continue;
        }
        if (text.compare(at, 9, "<![CDATA[") == 0) {
            const std::size_t close = text.find("]]>", at);
            at = close == std::string::npos ? text.size() : close + 3;
            continue;
        }
        if (at + 1 >= text.size() || text[at + 1] == '/' || text[at + 1] == '?' || text[at + 1] == '!') {
            ++at;
            continue;
        }
        StartTag tag;
        tag.begin = at;
        tag.line = lineAt(at);
        std::size_t p = at + 1;
        while (p < text.size() && !std::isspace((unsigned char)text[p]) && text[p] != '>' && text[p] != '/')
            ++p;
        tag.name = text.substr(at + 1, p - at - 1);
        char quote = 0;
        while (p < text.size() && (quote != 0 || text[p] != '>')) {
            if (quote != 0 && text[p] == quote)
                quote = 0;
            else if (quote == 0 && (text[p] == '"' || text[p] == '\''))
                quote = text[p];
            ++p;
        }
        if (p >= text.size())
            break;
        tag.empty = text[p - 1] == '/';
        tag.end = p + 1;
        tags.push_back(tag);
        at = p + 1;
    }
    return tags;
}

// Where an attribute's value lies in a start tag: [first, first + length); false when the tag
// has no such attribute.
inline bool FindAttribute(const std::string& text, const StartTag& tag, const std::string& attribute,
                          std::size_t& first, std::size_t& length)
{
    std::size_t p = tag.begin + 1 + tag.name.size();
    while (p < tag.end) {
        while (p < tag.end && std::isspace((unsigned char)text[p]))
            ++p;
        const std::size_t nameBegin = p;
        while (p < tag.end && text[p] != '=' && !std::isspace((unsigned char)text[p]) && text[p] != '>')
            ++p;
        const std::string name = text.substr(nameBegin, p - nameBegin);
        while (p < tag.end && std::isspace((unsigned char)text[p]))
            ++p;
        if (p >= tag.end || text[p] != '=')
            return false;
        ++p;
        while (p < tag.end && std::isspace((unsigned char)text[p]))
            ++p;
        if (p >= tag.end || (text[p] != '"' && text[p] != '\''))
            return false;
        const char quote = text[p];
        const std::size_t close = text.find(quote, p + 1);
        if (close == std::string::npos || close >= tag.end)
            return false;
        if (name == attribute) {
            first = p + 1;
            length = close - p - 1;
            return true;
        }
        p = close + 1;
    }
    return false;
}

// A value changed by one letter into one that `taken` does not hold: a letter of the last part
// of a path (before its extension) replaced, or one added when it has none; empty when no such
// change is found.
inline std::string OneLetterOff(const std::string& value, const std::set<std::string>& taken)
{
    const std::size_t lastSlash = value.find_last_of("/\\");
    const std::size_t stemBegin = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    std::size_t stemEnd = value.find_last_of('.');
    if (stemEnd == std::string::npos || stemEnd < stemBegin)
        stemEnd = value.size();
    std::vector<std::size_t> letters;
    for (std::size_t i = stemEnd; i-- > stemBegin;)
        if (std::isalpha((unsigned char)value[i]))
            letters.push_back(i);
    for (const std::size_t i : letters) {
        for (const char letter : {'q', 'x', 'z'}) {
            std::string changed = value;
            const bool upper = std::isupper((unsigned char)value[i]) != 0;
            changed[i] = upper ? char(std::toupper(letter)) : letter;
            if (Folded(changed) != Folded(value) && taken.count(Folded(changed)) == 0)
                return changed;
        }
    }
    std::string added = value;
    added.insert(stemEnd, "q");
    return taken.count(Folded(added)) == 0 ? added : std::string();
}

// ---------------------------------------------------------------------------------------------
// Reading the game.

// A part of the reading: the start, the layouts, or one entry of the lists.
struct Part {
    enum Kind { kStart, kLayouts, kListEntry, kFiles } kind = kStart;
    int entry = -1;
    // kFiles: files the game reads only in play (a dialog when it opens, a scene when it shows),
    // each read alone by the reader that reads it then (ReadAlone).
    std::vector<std::string> files;

    Part(Kind partKind = kStart, int listEntry = -1) : kind(partKind), entry(listEntry) {}

    std::string Name() const
    {
        return kind == kStart     ? "the start"
               : kind == kLayouts ? "the layouts"
               : kind == kFiles   ? "the files read in play"
                                  : "list entry " + std::to_string(entry);
    }
    bool operator<(const Part& other) const
    {
        return kind != other.kind ? kind < other.kind : entry < other.entry;
    }
    bool operator==(const Part& other) const { return kind == other.kind && entry == other.entry; }
};

// What one reading of a part gave.
struct PartRun {
    // Every entry the log took, the start's first; the part's own from `ownFrom` on.
    std::vector<tesk::ReadLogEntry> entries;
    std::size_t ownFrom = 0;
    // The reports told, in order.
    std::vector<std::string> told;
    // The reading's own faults (a manifest that did not load, a location that did not end).
    std::vector<std::string> faults;
    // The players' folder of the run: files below it are saved files, not content.
    std::string dataFolder;
    // How many list entries the game structure has (known after the start).
    int listEntries = 0;
};

// The screens whose layouts the game builds from the menus: each made once, as its menu makes
// it, and the plain dialogs through the layout reader they share.
inline void BuildLayouts()
{
    guitest::Recorder owner;
    const std::vector<std::function<Fendle::Widget*()>> screens = {
        [&] { return new GuiProfile(&owner); },
        [&] { return new GuiNewProfile(&owner); },
        [&] { return new GuiDeleteProfile(nstd::string("Ann"), &owner); },
        [&] { return new ChooseDifficulty(&owner); },
        [&] { return new GuiMenu(&owner); },
        [&] { return new GuiGameMenu(&owner); },
        [&] { return new GuiVideoChoose(&owner); },
        [&] { return new MainScreen(); },
    };
    for (const auto& make : screens) {
        boost::intrusive_ptr<Fendle::Widget> screen(make());
    }
    const std::pair<const char*, const tesk::Words*> plains[] = {
        {GuiMenu::kCredits, &GuiMenu::kCreditsIds},
        {MainScreen::kNewGameQuestion, &MainScreen::kNewGameIds},
        {MainScreen::kQuitQuestion, &MainScreen::kMessageIds},
        {MainScreen::kExtraPlayDisabled, &MainScreen::kMessageIds},
        {GuiGameMenu::kMainMenuQuestion, &GuiGameMenu::kMainMenuIds},
        {GuiGameMenu::kRestartQuestion, &GuiGameMenu::kRestartIds},
        {LocationBoard::kTutorialLayout, &LocationBoard::kTutorialIds}};
    for (const auto& [plain, ids] : plains) {
        boost::intrusive_ptr<GuiWidget> dialog(new GuiWidget(&owner));
        dialog->Load(tesk::vfs::Path(plain), *ids);
    }
    boost::intrusive_ptr<GuiVideoChoose> videos(new GuiVideoChoose(&owner));
    videos->Load(tesk::vfs::Path(MainScreen::kVideoMenu), GuiVideoChoose::kButtonIds);
    for (const char* id : {"cont_close", "sg_close", "popup_close"})
        CreateCommonButton(nstd::string(id), &owner, {0, 0, 1024, 768});
}

// The root element's name of a file of the game, empty when it has none.
inline std::string RootOf(const std::string& file)
{
    const std::shared_ptr<std::istream> in =
        tesk::vfs::Open(tesk::vfs::Path(file.c_str()), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!in)
        return {};
    const std::string text((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    const std::vector<StartTag> tags = StartTags(text);
    return tags.empty() ? std::string() : tags.front().name;
}

// Reads a file the game reads only in play, by the reader that reads it then, chosen by its
// root element; false when no reader here reads such a file.
inline bool ReadAlone(const std::string& file)
{
    const std::string root = RootOf(file);
    const tesk::vfs::Path path(file.c_str());
    if (root == "SceneGraph") {
        LoadSceneTelling(path, "scene");
    } else if (root == "ParticleSystem") {
        bool readOk = false;
        Ovek::BuildDefinitionFromFile(path, nstd::string(), VFS::ResScope{Fendle::ResourceManager::Get(), path.Folder()},
                                      readOk);
    } else if (root == "Dialog") {
        // A location's dialog with the location's texts; a common one with the common texts.
        const std::string folded = Folded(file);
        GameEvent_Dialog record;
        record.path = nstd::string(file.c_str());
        record.common_dialog = folded.rfind("locations/!", 0) == 0;
        boost::intrusive_ptr<BlackBarManager> manager(new BlackBarManager());
        if (!record.common_dialog && folded.rfind("locations/", 0) == 0) {
            const std::size_t from = std::string("locations/").size();
            const std::size_t slash = file.find_first_of("/\\", from);
            manager->LoadLocationStrings(nstd::string(file.substr(from, slash - from).c_str()));
        }
        boost::intrusive_ptr<BlackBar> bar(new BlackBar(record, manager.get()));
    } else if (root == "Widget") {
        // The collector's edition's guide and extras: the strategy guide's layouts.
        guitest::Recorder owner;
        boost::intrusive_ptr<SG_Widget> guide(new SG_Widget(path));
        guide->Load(path, &owner);
    } else if (root == "StringTable") {
        boost::intrusive_ptr<StringTable> table(new StringTable);
        Fendle::XMLParser parser;
        if (parser.OpenFile(path))
            table->Load(parser);
    } else if (root == "Scene" && Folded(file).rfind("pxs/", 0) == 0) {
        const std::string name = fs::path(Slashed(file)).stem().string();
        boost::intrusive_ptr<ParallaxBoard> board(new ParallaxBoard(nstd::string(name.c_str()), false, -1.0f));
    } else if (root == "Anima.Container") {
        // An animation file is read by the scene that names it (read here too).
    } else if (root == "AmbientTrack") {
        Ovek::AmbientTrackList::Load(path, false);
        Ovek::AmbientTrackList::Destroy();
    } else {
        return false;
    }
    return true;
}

// Reads one part of the game in `game` (a game folder: its packages and loose files) in a
// program of its own; `after`, when given, runs while the program still stands (to copy files
// out of its file system).
inline PartRun ReadPart(const fs::path& game, const Part& part,
                        const std::function<void(const PartRun&)>& after = nullptr)
{
    PartRun run;
    ToldTexts().clear();
    tesk::ForgetNamesTold();
    const ContentErrorListener previous = SetContentErrorListener(&NoteTold);
    {
        TempFolder data;
        run.dataFolder = Folded(data.Path());
        LogCapture capture;
        tesk::ReadLog log;
        sampletest::ScopedSampleProgram program;
        if (!program.Start("contentreading", data.Path(), game)) {
            run.faults.push_back("the game's packages do not mount");
        } else {
            // The properties read as the program reads them: with its key bindings and the
            // commands they may name.
            // (The program's own start, AppInit.cpp, declares the same property names and looks
            // them up once the properties are read.)
            tesk::KbdBinds bindings;
            tesk::SetBindingCommands(&GameApp::kConsoleCommands);
            tesk::DeclarePropertyName("DialogNodePath", tesk::names::kScene);
            tesk::AppProps props;
            tesk::NameUses propertyNames;
            {
                tesk::CollectNames collect(propertyNames);
                if (!tesk::LoadProps(props, "properties.xml"))
                    run.faults.push_back("properties.xml does not load");
            }
            tesk::NameResolver().Resolve(propertyNames);
            GameApp app;
            Fendle::ResourceManager& resources = *Fendle::ResourceManager::Get();
            Fendle::ResourceManager::ParseContext parse;
            // A start that fails shows its fault as the program does, unless its reader told it.
            auto failed = [&](const nstd::string& error, bool told) {
                if (!told)
                    ToldTexts().emplace_back(error.c_str());
            };
            bool started = resources.LoadManifest(tesk::vfs::Path(GameApp::kManifest), parse);
            if (!started)
                failed(parse.error, parse.told);
            for (const char* group : {GameApp::kInitGroup, GameApp::kGameGroup}) {
                Fendle::ResourceManager::LoadContext load;
                if (started && !resources.LoadGroup(group, load)) {
                    failed(load.error, load.told);
                    started = false;
                }
            }
            if (started && !app.LoadGameStructure()) {
                run.faults.push_back("the game structure does not load");
                started = false;
            }
            if (started) {
                ProfileManagerHolder::Create("Profiles.xml");
                ChooseProfile(nstd::string("Ann"));
                const GameStructure& structure = app.Structure();
                run.listEntries = int(structure.StoryList().size() + structure.ExtraList().size());
                Fendle::WidgetManager* manager = dynamic_cast<Fendle::WidgetManager*>(app.WidgetManager());
                if (manager != nullptr)
                    manager->SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
                run.ownFrom = log.Entries().size();
                if (part.kind == Part::kLayouts) {
                    BuildLayouts();
                } else if (part.kind == Part::kFiles) {
                    for (const std::string& file : part.files)
                        if (!ReadAlone(file))
                            run.faults.push_back(file + ": no reader here reads its root element");
                } else if (part.kind == Part::kListEntry && part.entry < run.listEntries) {
                    app.StartListEntry(part.entry);
                    for (int frames = 0; app.LocationScreen() != nullptr && frames < 20000; ++frames) {
                        app.UpdateF(2);
                        tesk::thread::Sleep(1);
                    }
                    if (app.LocationScreen() != nullptr)
                        run.faults.push_back("the location does not end loading");
                }
                if (app.GetGameBoard() != nullptr)
                    app.RemoveGameBoard();
            } else {
                run.ownFrom = log.Entries().size();
            }
            run.entries = log.Entries();
            if (after)
                after(run);
            tesk::SetBindingCommands(nullptr);
        }
    }
    SetContentErrorListener(previous);
    run.told = ToldTexts();
    ToldTexts().clear();
    return run;
}

// The files of a run that are content (not the players' saved files), as the log names them.
inline bool IsContentFile(const PartRun& run, const std::string& file)
{
    if (file.empty())
        return false;
    const std::string folded = Folded(file);
    return folded.find(run.dataFolder) == std::string::npos && folded[0] != '/';
}

// The reader a file is read by, from its root element and where it lies: files that one reader
// reads wherever they are share a name (a scene, a dialog, a level's objects, a location's hints,
// a layout).
inline std::string ReaderOf(const std::string& file, const std::string& root)
{
    static const std::map<std::string, std::string> kByRoot = {
        {"SceneGraph", "scene"},  {"ParticleSystem", "particle file"}, {"Anima.Container", "animation file"},
        {"Dialog", "dialog"},     {"StringTable", "string table"},
    };
    const auto byRoot = kByRoot.find(root);
    if (byRoot != kByRoot.end())
        return byRoot->second;
    const std::string folded = Folded(file);
    const std::string base = folded.substr(folded.find_last_of('/') + 1);
    if (folded.rfind("guis/", 0) == 0 || folded.rfind("mainmenu/", 0) == 0)
        return "layout";
    if (folded.rfind("locations/", 0) == 0) {
        // A file of a location's folder or of a level's: the reader is named by the file's
        // own name, whatever the location or level.
        const std::size_t slashes = std::size_t(std::count(folded.begin(), folded.end(), '/'));
        const bool shared = folded.rfind("locations/!", 0) == 0;
        if (slashes > 1 && (!shared || base == "gameobjects.xml"))
            return std::string(slashes <= 2 ? "location's " : "level's ") + base;
        return folded;
    }
    return folded;
}

// ---------------------------------------------------------------------------------------------
// Changes to the copy and what they must give.

// One change to one file: text [at, at + length) replaced, on one line (no line moves), and the
// report it wants: one naming the file, the line and `word`.
struct Change {
    std::string kind;     // what the change tries, for the list of failures
    std::string file;     // as the log names it
    int line = 0;
    std::string word;
    std::size_t at = 0;
    std::size_t length = 0;
    std::string replacement;
    // Whether the report must name the line (a fault of a whole file may not know it).
    bool wantsLine = true;
};

inline bool Names(const std::string& report, const Change& change)
{
    const std::string folded = Folded(report);
    if (folded.find(Folded(change.file)) == std::string::npos)
        return false;
    if (change.wantsLine && report.find(", line " + std::to_string(change.line) + ":") == std::string::npos &&
        report.find(", line " + std::to_string(change.line) + ",") == std::string::npos)
        return false;
    return change.word.empty() || report.find(change.word) != std::string::npos;
}

// A folder that holds a copy of a game whose content files a test rewrites in place.
class GameCopy {
public:
    // A copy of the game in `game`: its packages and loose files.
    explicit GameCopy(const fs::path& game)
    {
        fs::create_directories(Game());
        for (const char* folder : {"_datapaks", "_datadirs"}) {
            fs::path from = game / folder;
            if (fs::is_symlink(from))
                from = fs::canonical(from);
            fs::copy(from, Game() / folder, fs::copy_options::recursive);
        }
    }

    fs::path Game() const { return fs::path(mFolder.Path()) / "game"; }
    fs::path Host(const std::string& file) const { return Game() / "_datadirs" / Slashed(file); }

    // Lays a file of the game, as its file system gives it, loose over the copy (kept as the
    // copy's own once laid).
    void Lay(const std::string& file)
    {
        const fs::path host = Host(file);
        if (mTexts.count(Folded(file)) != 0)
            return;
        std::string text;
        if (fs::exists(host)) {
            text = ReadWholeFile(host.string());
        } else {
            const std::shared_ptr<std::istream> in = tesk::vfs::Open(tesk::vfs::Path(file.c_str()), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
            if (!in)
                return;
            text.assign(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
            fs::create_directories(host.parent_path());
            WriteWholeFile(host.string(), text);
        }
        mTexts[Folded(file)] = text;
    }
    bool Holds(const std::string& file) const { return mTexts.count(Folded(file)) != 0; }
    const std::string& Text(const std::string& file) const { return mTexts.at(Folded(file)); }

    // Writes the changes (each file's changes from its end back, so that none moves another).
    void Apply(std::vector<const Change*> changes) const
    {
        std::sort(changes.begin(), changes.end(), [](const Change* a, const Change* b) { return a->at > b->at; });
        std::map<std::string, std::string> texts;
        for (const Change* change : changes) {
            auto [found, made] = texts.try_emplace(change->file, Text(change->file));
            found->second.replace(change->at, change->length, change->replacement);
        }
        for (const auto& [file, text] : texts)
            WriteWholeFile(Host(file).string(), text);
    }
    // Every file as it was.
    void Restore(const std::vector<const Change*>& changes) const
    {
        for (const Change* change : changes)
            WriteWholeFile(Host(change->file).string(), Text(change->file));
    }

private:
    TempFolder mFolder;
    std::map<std::string, std::string> mTexts;
};

// The part a change of a file is read again with: the part that reads it, but a file read at
// the start with the start and the story's first location, whose boards take what the start
// only kept (the properties' dialog scene, say).
inline Part JudgedBy(const Part& part)
{
    return part.kind == Part::kStart ? Part(Part::kListEntry, 1) : part;
}

// What a change gave: empty when it was told once as it must be, else what went wrong.
struct ChangeVerdict {
    const Change* change = nullptr;
    std::string fault;
};

// Reads the part with the changes made in the copy and judges each: one report naming it, and
// no report beside. When the changes read together do not give that, each is read again alone.
inline std::vector<ChangeVerdict> TryChanges(const GameCopy& copy, const Part& part,
                                             const std::vector<const Change*>& changes)
{
    auto judge = [&](const std::vector<const Change*>& tried, bool alone) {
        copy.Apply(tried);
        const PartRun run = ReadPart(copy.Game(), JudgedBy(part));
        copy.Restore(tried);
        std::vector<ChangeVerdict> verdicts;
        std::vector<int> matched(run.told.size(), 0);
        for (const Change* change : tried) {
            int told = 0;
            for (std::size_t i = 0; i < run.told.size(); ++i)
                if (Names(run.told[i], *change)) {
                    ++told;
                    ++matched[i];
                }
            ChangeVerdict verdict{change, {}};
            if (told == 0)
                verdict.fault = "told nothing that names the file, line " + std::to_string(change->line) + " and \"" +
                                change->word + "\"";
            else if (told > 1)
                verdict.fault = "told " + std::to_string(told) + " times";
            verdicts.push_back(verdict);
        }
        std::string beside;
        for (std::size_t i = 0; i < run.told.size(); ++i)
            if (matched[i] != 1)
                beside += (beside.empty() ? "" : " | ") + run.told[i];
        for (const std::string& fault : run.faults)
            beside += (beside.empty() ? "" : " | ") + fault;
        if (alone && !beside.empty())
            for (ChangeVerdict& verdict : verdicts)
                verdict.fault += (verdict.fault.empty() ? "" : "; ") + std::string("also told: ") + beside;
        if (!alone && !beside.empty())
            for (ChangeVerdict& verdict : verdicts)
                if (verdict.fault.empty())
                    verdict.fault = "retry";
        return verdicts;
    };
    // Two changes whose reports cannot be told apart (one place of a file, or one line whose
    // changed words hold one another: `id="new_player"` and `obj_path="parts/new_player"`) are
    // not tried together: a report naming both would count twice and send the whole batch to be
    // tried again one change at a time. Each round holds changes told apart; a change that a
    // round's reading did not judge sound (a report beside them all) is tried again alone.
    auto confused = [](const Change& a, const Change& b) {
        if (a.file != b.file)
            return false;
        if (a.at < b.at + std::max<std::size_t>(b.length, 1) && b.at < a.at + std::max<std::size_t>(a.length, 1))
            return true;
        const std::string wordA = Folded(a.word);
        const std::string wordB = Folded(b.word);
        return a.line == b.line && (wordA.find(wordB) != std::string::npos || wordB.find(wordA) != std::string::npos);
    };
    std::vector<std::vector<const Change*>> rounds;
    for (const Change* change : changes) {
        auto apart = [&](const std::vector<const Change*>& round) {
            return std::none_of(round.begin(), round.end(),
                                [&](const Change* other) { return confused(*change, *other); });
        };
        const auto round = std::find_if(rounds.begin(), rounds.end(), apart);
        if (round == rounds.end())
            rounds.push_back({change});
        else
            round->push_back(change);
    }
    std::vector<ChangeVerdict> verdicts;
    for (const std::vector<const Change*>& round : rounds) {
        std::vector<ChangeVerdict> judged = judge(round, round.size() == 1);
        if (round.size() > 1)
            for (ChangeVerdict& verdict : judged)
                if (!verdict.fault.empty())
                    verdict = judge({verdict.change}, true).front();
        verdicts.insert(verdicts.end(), judged.begin(), judged.end());
    }
    return verdicts;
}

} // namespace contentreading
