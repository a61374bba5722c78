// The completeness check made from the sample's content: every file of both editions read by
// its own reader (SampleContentReading.h), and for each kind of value a reader takes from it
// (the reader, the element, the attribute), one value changed by one letter in a copy of the
// content and that file read again: it must be told once, naming the file, the line and the
// value, unless the reader declares the value a text shown as it is or a number. Every kind of
// element given an element or an attribute that no reader takes must be told once as well. On failure the test
// lists every kind that failed, one line each.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SampleContentReading.h"

namespace {

// A number value made into no number: a letter glued to its first number ("760 636" becomes
// "760x 636"); empty when the value holds no digit.
std::string NumberMadeWord(const std::string& value)
{
    const std::size_t digit = value.find_first_of("0123456789");
    if (digit == std::string::npos)
        return {};
    const std::size_t end = value.find_first_not_of("0123456789.", digit);
    std::string changed = value;
    changed.insert(end == std::string::npos ? value.size() : end, "x");
    return changed;
}

// The word of a changed value that holds the change: a value of several words (two clamp modes,
// "Const , Looped") is told by the word that is wrong.
std::string ChangedWord(const std::string& value, const std::string& changed)
{
    std::size_t at = 0;
    while (at < value.size() && at < changed.size() && value[at] == changed[at])
        ++at;
    const auto apart = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    std::size_t begin = at;
    while (begin > 0 && !apart(changed[begin - 1]))
        --begin;
    std::size_t end = std::min(at, changed.size());
    while (end < changed.size() && !apart(changed[end]))
        ++end;
    return changed.substr(begin, end - begin);
}

namespace fs = std::filesystem;
using namespace contentreading;

// One edition as the first reading found it.
struct Edition {
    std::string name;
    fs::path game;
    std::unique_ptr<GameCopy> copy;
    std::vector<Part> parts;
    std::map<Part, PartRun> runs;
    // The part that first reads each content file (folded name), and the name the log gives it.
    std::map<std::string, Part> partOf;
    std::map<std::string, std::string> logName;
};

std::vector<Edition>* gEditions = nullptr;

// The project's content folder, from the test data folder tests/Source/data.
fs::path ContentFolder()
{
    return fs::path(TESK_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "content";
}

// Every XML file of the content (the sources of the packages and loose files), as the game
// names it below its data root.
std::vector<std::string> ContentFiles()
{
    std::set<std::string> files;
    for (const char* package : {"base", "world", "patch", "loose", "editions/ce"}) {
        const fs::path root = ContentFolder() / package;
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                files.insert(fs::relative(entry.path(), root).generic_string());
    }
    return {files.begin(), files.end()};
}

// A kind of value or element, and the change that tries it.
struct Kind {
    std::size_t edition = 0;
    Part part;
    Change change;
};

class ContentWordsCompletenessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!sampletest::EditionBuilt())
            return;
        gEditions = new std::vector<Edition>();
        for (const bool collectors : {false, true}) {
            Edition edition;
            edition.name = collectors ? "the collector's edition" : "the sample";
            edition.game = collectors ? sampletest::kGameFolder / "ce" : sampletest::kGameFolder;
            edition.copy = std::make_unique<GameCopy>(edition.game);
            // Each part read once from the game as it is; the content files it took laid over
            // the copy.
            auto lay = [&](const PartRun& run) {
                for (const tesk::ReadLogEntry& entry : run.entries)
                    if (IsContentFile(run, entry.file) && Folded(entry.file).ends_with(".xml"))
                        edition.copy->Lay(Slashed(entry.file));
            };
            const PartRun start = ReadPart(edition.game, {Part::kStart, -1}, lay);
            edition.parts.push_back({Part::kStart, -1});
            edition.parts.push_back({Part::kLayouts, -1});
            for (int entry = 0; entry < start.listEntries; ++entry)
                edition.parts.push_back({Part::kListEntry, entry});
            edition.runs[edition.parts[0]] = start;
            for (std::size_t i = 1; i < edition.parts.size(); ++i)
                edition.runs[edition.parts[i]] = ReadPart(edition.game, edition.parts[i], lay);
            // The files the game reads only in play, each read alone by its own reader.
            Part files(Part::kFiles);
            std::set<std::string> read;
            for (const auto& [part, run] : edition.runs)
                for (const tesk::ReadLogEntry& entry : run.entries)
                    read.insert(Folded(entry.file));
            for (const std::string& file : ContentFiles())
                if (read.count(Folded(file)) == 0)
                    files.files.push_back(file);
            edition.parts.push_back(files);
            edition.runs[files] = ReadPart(edition.game, files, lay);
            for (const Part& part : edition.parts) {
                const PartRun& run = edition.runs[part];
                const std::size_t from = part.kind == Part::kStart ? 0 : run.ownFrom;
                const std::size_t to = part.kind == Part::kStart ? run.ownFrom : run.entries.size();
                for (std::size_t i = from; i < to; ++i) {
                    const std::string& file = run.entries[i].file;
                    if (!IsContentFile(run, file) || !edition.copy->Holds(Slashed(file)))
                        continue;
                    edition.partOf.emplace(Folded(file), part);
                    edition.logName.emplace(Folded(file), Slashed(file));
                }
            }
            gEditions->push_back(std::move(edition));
        }
    }
    static void TearDownTestSuite()
    {
        delete gEditions;
        gEditions = nullptr;
    }
    void SetUp() override
    {
        if (gEditions == nullptr)
            GTEST_SKIP() << "the sample content is not built";
    }

    // Every kind of value a reader takes from the content and declares a name (or a word of a
    // set): one change each. `texts` gets the kinds declared texts (tesk::kText), `unplaced` the
    // values the check could not find in their files.
    static std::map<std::string, Kind> ValueKinds(std::set<std::string>& texts, std::set<std::string>& unplaced,
                                                  bool numbers = false)
    {
        std::map<std::string, Kind> kinds;
        for (std::size_t e = 0; e < gEditions->size(); ++e) {
            Edition& edition = (*gEditions)[e];
            // Every value of the content's attributes, so that a change makes none of them.
            std::set<std::string> taken;
            std::map<std::string, std::vector<StartTag>> tags;
            for (const auto& [folded, name] : edition.logName) {
                const std::string& text = edition.copy->Text(name);
                tags[folded] = StartTags(text);
                for (const StartTag& tag : tags[folded]) {
                    std::size_t p = tag.begin;
                    while ((p = text.find('"', p)) != std::string::npos && p < tag.end) {
                        const std::size_t close = text.find('"', p + 1);
                        if (close == std::string::npos || close > tag.end)
                            break;
                        taken.insert(Folded(text.substr(p + 1, close - p - 1)));
                        p = close + 1;
                    }
                }
            }
            for (const Part& part : edition.parts) {
                const PartRun& run = edition.runs[part];
                for (const tesk::ReadLogEntry& entry : run.entries) {
                    if (std::string(entry.what) != "read" || entry.kind == nullptr)
                        continue;
                    const std::string folded = Folded(entry.file);
                    const auto owner = edition.partOf.find(folded);
                    if (owner == edition.partOf.end())
                        continue;
                    const std::string& name = edition.logName.at(folded);
                    const std::string& text = edition.copy->Text(name);
                    const std::string key = ReaderOf(name, tags[folded].empty() ? std::string() : tags[folded].front().name) +
                                            " <" + entry.element + "> " + entry.attribute;
                    // A kind some reader reads as a text is one, whatever another reader makes of it.
                    if (entry.kind == &tesk::kText)
                        texts.insert(key);
                    if (kinds.count(key) != 0 || (numbers ? entry.kind != &tesk::kNumber : !tesk::IsName(*entry.kind)))
                        continue;
                    std::size_t first = 0;
                    std::size_t length = 0;
                    int valueLine = entry.line;
                    bool tagFound = false;
                    bool placed = false;
                    for (const StartTag& tag : tags[folded]) {
                        if (tag.name != entry.element || (entry.line > 0 && tag.line != entry.line))
                            continue;
                        tagFound = true;
                        if (entry.attribute.size() > 2 && entry.attribute.front() == '<') {
                            // A child element's text.
                            const std::string child = entry.attribute.substr(1, entry.attribute.size() - 2);
                            for (const StartTag& inner : tags[folded])
                                if (inner.begin > tag.begin && inner.name == child && !inner.empty) {
                                    // Told at the line of the element that holds the text.
                                    valueLine = inner.line;
                                    first = inner.end;
                                    const std::size_t close = text.find('<', first);
                                    length = close == std::string::npos ? 0 : close - first;
                                    placed = length > 0;
                                    break;
                                }
                        } else {
                            placed = FindAttribute(text, tag, entry.attribute, first, length) && length > 0;
                        }
                        if (placed)
                            break;
                    }
                    if (!placed) {
                        if (!tagFound)
                            unplaced.insert(key + "  (" + name + ", line " + std::to_string(entry.line) + ")");
                        continue;
                    }
                    const std::string value = text.substr(first, length);
                    const std::string changed = numbers ? NumberMadeWord(value) : OneLetterOff(value, taken);
                    if (changed.empty() || value.find('\n') != std::string::npos) {
                        unplaced.insert(key + "  (" + name + ", line " + std::to_string(entry.line) +
                                        ": no one-letter change of \"" + value + "\")");
                        continue;
                    }
                    Kind kind;
                    kind.edition = e;
                    kind.part = owner->second;
                    kind.change.kind = key;
                    kind.change.file = name;
                    kind.change.line = valueLine > 0 ? valueLine : 0;
                    kind.change.word = ChangedWord(value, changed);
                    kind.change.at = first;
                    kind.change.length = length;
                    kind.change.replacement = changed;
                    if (kind.change.line == 0)
                        kind.change.line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(first), '\n'));
                    kinds.emplace(key, kind);
                }
            }
        }
        return kinds;
    }

    // Every kind of element the content gives (its reader and its name), the first of each with
    // what `put` puts into it: put(key, text, tag, change) sets the change's kind, line, word
    // and place.
    template <class Put>
    static std::map<std::string, Kind> FirstOfEachElementKind(Put put)
    {
        std::map<std::string, Kind> kinds;
        for (std::size_t e = 0; e < gEditions->size(); ++e) {
            Edition& edition = (*gEditions)[e];
            for (const auto& [folded, name] : edition.logName) {
                const std::string& text = edition.copy->Text(name);
                const std::vector<StartTag> tags = StartTags(text);
                for (const StartTag& tag : tags) {
                    const std::string key = ReaderOf(name, tags.front().name) + " <" + tag.name + ">";
                    if (kinds.count(key) != 0)
                        continue;
                    Kind kind;
                    kind.edition = e;
                    kind.part = edition.partOf.at(folded);
                    kind.change.file = name;
                    put(key, text, tag, kind.change);
                    kinds.emplace(key, kind);
                }
            }
        }
        return kinds;
    }

    // Every kind of element the content gives: one unknown child put into the first of each.
    static std::map<std::string, Kind> ElementKinds()
    {
        int stray = 0;
        return FirstOfEachElementKind([&](const std::string& key, const std::string& text, const StartTag& tag, Change& change) {
            const std::string element = "Stray" + std::to_string(++stray);
            change.kind = key + " given <" + element + "/>";
            change.line = tag.line + int(std::count(text.begin() + std::ptrdiff_t(tag.begin),
                                                    text.begin() + std::ptrdiff_t(tag.end), '\n'));
            change.word = element;
            if (tag.empty) {
                change.at = tag.end - 2;
                change.length = 2;
                change.replacement = "><" + element + "/></" + tag.name + ">";
            } else {
                change.at = tag.end;
                change.replacement = "<" + element + "/>";
            }
        });
    }

    // Every kind of element the content gives: one unknown attribute put into the first of each,
    // told at the element's line.
    static std::map<std::string, Kind> AttributeKinds()
    {
        int stray = 0;
        return FirstOfEachElementKind([&](const std::string& key, const std::string&, const StartTag& tag, Change& change) {
            const std::string attribute = "stray" + std::to_string(++stray);
            change.kind = key + " given " + attribute + "=";
            change.line = tag.line;
            change.word = "\"" + attribute + "\"";
            change.at = tag.begin + 1 + tag.name.size();
            change.replacement = " " + attribute + "=\"1\"";
        });
    }

    // Tries the kinds, those of one part of one edition read together; the failures, one
    // line each.
    static std::vector<std::string> Failures(const std::map<std::string, Kind>& kinds)
    {
        std::map<std::pair<std::size_t, Part>, std::vector<const Change*>> batches;
        for (const auto& [key, kind] : kinds)
            batches[{kind.edition, kind.part}].push_back(&kind.change);
        std::vector<std::string> failures;
        for (const auto& [where, changes] : batches) {
            const Edition& edition = (*gEditions)[where.first];
            for (const ChangeVerdict& verdict : TryChanges(*edition.copy, where.second, changes))
                if (!verdict.fault.empty())
                    failures.push_back(verdict.change->kind + "  (" + verdict.change->file + ", line " +
                                       std::to_string(verdict.change->line) + ", \"" + verdict.change->word +
                                       "\"; " + edition.name + ", " + where.second.Name() + "): " + verdict.fault);
        }
        return failures;
    }

    static std::string Lines(const std::vector<std::string>& lines)
    {
        std::ostringstream out;
        for (const std::string& line : lines)
            out << "  " << line << '\n';
        return out.str();
    }
};

TEST_F(ContentWordsCompletenessTest, EveryLevelLocationAndLayoutOfBothEditionsLoadsWithNoReport)
{
    for (const Edition& edition : *gEditions) {
        for (const Part& part : edition.parts) {
            const PartRun& run = edition.runs.at(part);
            EXPECT_TRUE(run.told.empty() && run.faults.empty())
                << edition.name << ", " << part.Name() << " tells:\n" << Lines(run.told) << Lines(run.faults);
        }
    }
}

// The reading reaches every XML file of the content (the sources of the packages and loose
// files), in one edition or the other: a file no part reads would go unchecked.
TEST_F(ContentWordsCompletenessTest, EveryContentFileIsReadByItsOwnReader)
{
    std::vector<std::string> unread;
    for (const std::string& file : ContentFiles()) {
        const bool read = std::any_of(gEditions->begin(), gEditions->end(),
                                      [&](const Edition& edition) { return edition.partOf.count(Folded(file)) != 0; });
        if (!read)
            unread.push_back(file);
    }
    EXPECT_TRUE(unread.empty()) << unread.size() << " content files no part of the reading reads:\n" << Lines(unread);
}

// For each kind of value the content gives (reader, element, attribute), one value changed by a
// letter in a copy is told once with its file, line and value, unless the kind is a text shown
// as it is; for each kind of element, an unknown child or attribute put into it is told once.
// Failing kinds are listed one a line.
TEST_F(ContentWordsCompletenessTest, EachKindOfNameWordAndElementTheContentGivesIsToldOnceWhenWrong)
{
    std::set<std::string> texts;
    std::set<std::string> unplaced;
    const std::map<std::string, Kind> values = ValueKinds(texts, unplaced);
    const std::map<std::string, Kind> elements = ElementKinds();
    // The check reaches what it must: names of many kinds, and elements of every reader.
    EXPECT_GT(values.size(), 50u);
    EXPECT_GT(elements.size(), 100u);
    EXPECT_TRUE(unplaced.empty()) << "values the check cannot find in their files:\n"
                                  << Lines({unplaced.begin(), unplaced.end()});
    const std::vector<std::string> wrongValues = Failures(values);
    EXPECT_TRUE(wrongValues.empty()) << wrongValues.size() << " of " << values.size()
                                     << " kinds of names and words are not told once when one letter is wrong:\n"
                                     << Lines(wrongValues);
    const std::vector<std::string> wrongElements = Failures(elements);
    EXPECT_TRUE(wrongElements.empty()) << wrongElements.size() << " of " << elements.size()
                                       << " kinds of elements are not told once when given an unknown child:\n"
                                       << Lines(wrongElements);
    const std::map<std::string, Kind> attributes = AttributeKinds();
    const std::vector<std::string> wrongAttributes = Failures(attributes);
    EXPECT_TRUE(wrongAttributes.empty()) << wrongAttributes.size() << " of " << attributes.size()
                                         << " kinds of elements are not told once when given an unknown attribute:\n"
                                         << Lines(wrongAttributes);
}

// For each kind of number the content gives (reader, element, attribute), a letter glued to
// one of its numbers in a copy is told once with the file, the line and the text: a number a
// reader cannot make of its text is not read as the digits before the letter, in silence.
TEST_F(ContentWordsCompletenessTest, EachKindOfNumberTheContentGivesIsToldOnceWhenNotANumber)
{
    std::set<std::string> texts;
    std::set<std::string> unplaced;
    const std::map<std::string, Kind> numbers = ValueKinds(texts, unplaced, true);
    EXPECT_GT(numbers.size(), 50u);
    const std::vector<std::string> wrong = Failures(numbers);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << numbers.size()
                               << " kinds of numbers are not told once when they are not numbers:\n"
                               << Lines(wrong);
}

// The kinds of values the readers declare texts shown as they are or ids nothing looks up
// (tesk::kText): a value the code compares with fixed words declared so would go untold, so
// each such kind the content gives is listed here, as "<reader> <element> attribute"
// (ValueKinds), once someone has looked at where its reader takes it.
const std::set<std::string> kTexts = {
#include "ContentTextKinds.inc"
};

TEST_F(ContentWordsCompletenessTest, EachValueReadAsATextIsOneShownAsItIs)
{
    std::set<std::string> texts;
    std::set<std::string> unplaced;
    ValueKinds(texts, unplaced);
    std::vector<std::string> unlisted;
    for (const std::string& kind : texts)
        if (kTexts.count(kind) == 0)
            unlisted.push_back("\"" + kind + "\",");
    EXPECT_TRUE(unlisted.empty()) << unlisted.size()
                                  << " kinds of values are read as texts and not listed as such "
                                     "(a word set taken out?):\n"
                                  << Lines(unlisted);
}

// The faults an author met in play, each in its file as the sample has it.
struct Misspelling {
    const char* file;
    const char* was;
    const char* now;
    const char* word;  // what the report names; empty: the file and line alone (a file stopped)
};

const Misspelling kMisspellings[] = {
    // A string id, an element of a reaction, of a close-up, of a hint state.
    {"locations/shore/Shore/gameobjects.xml", "text_id=\"ANSWER_LAMP\"", "text_id=\"ANSWER_LAMQ\"", "ANSWER_LAMQ"},
    {"locations/lamp_room/Stairs/gameobjects.xml", "<SetDone obj_name=\"door_dark\"", "<SetDon obj_name=\"door_dark\"",
     "SetDon"},
    {"locations/shore/Cottage/ISpy.xml", "<BackToLevel ", "<BackToLevl ", "BackToLevl"},
    {"locations/shore/Hint.xml", "<Object name=\"boatman\"", "<Objct name=\"boatman\"", "Objct"},
    // Words the game looks for: buttons, a diary tab, an animation's slot, a box, a binding.
    {"mainmenu/mainmenu.xml", "id=\"Options\"", "id=\"Optionz\"", "Optionz"},
    {"guis/game_gui/game_gui.xml", "id=\"diary\"", "id=\"diarz\"", "diarz"},
    {"guis/options/options.xml", "id=\"check_box_FS\"", "id=\"check_box_FZ\"", "check_box_FZ"},
    {"locations/!Diary/Diary.xml", "command=\"Tasks\"", "command=\"Taskz\"", "Taskz"},
    {"pxs/intro/anims/boat_sail.xml", "slot=\"Position\"", "slot=\"Positiom\"", "Positiom"},
    {"images/gui/boxes/boxes.xml", "<Box id=\"DIALOG\"", "<Box id=\"DIALOQ\"", "DIALOQ"},
    {"properties/properties.xml", "cmd=\"cm:app.fullscreen\" id=\"fullscreen\"",
     "cmd=\"cm:app.fullscreem\" id=\"fullscreen\"", "cm:app.fullscreem"},
    // Names that loaders look up: an animation, a scene object, a diary page, a portrait, the
    // dialog bars, a track, an object's type and cursor, a belt item's file and tooltip.
    {"locations/lamp_room/WatchRoom/gameobjects.xml", "<Anima path=\"hatch_open\"", "<Anima path=\"hatch_opem\"",
     "hatch_opem"},
    {"locations/shore/Lock/gameobjects.xml", "<SGxObject path=\"ring1\"", "<SGxObject path=\"rinq1\"", "rinq1"},
    {"locations/!Diary/Diary.xml", "obj_path=\"pages/arrival.obj\"", "obj_path=\"pages/arrivel.obj\"",
     "pages/arrivel.obj"},
    {"locations/shore/Shore/Dialogs/boatman_lamp.xml", "SGxObj=\"objs/Boatman/portrait\"",
     "SGxObj=\"objs/Boatman/portraiq\"", "objs/Boatman/portraiq"},
    {"properties/properties.xml", "<DialogNodePath text=\"objs/Dialog/bars\"", "<DialogNodePath text=\"objs/Dialog/barz\"",
     "objs/Dialog/barz"},
    {"locations/lamp_room/Location.xml", "<Track path=\"cottage_clock\"", "<Track path=\"cottage_clocq\"", "cottage_clocq"},
    {"locations/shore/Shore/gameobjects.xml", "name=\"water\" type=\"ClickObj\"", "name=\"water\" type=\"ClickObz\"",
     "ClickObz"},
    {"locations/lamp_room/WatchRoom/gameobjects.xml", "cursor_id=\"CURSOR_JUMP_DOWN\"", "cursor_id=\"CURSOR_JUMP_DOWM\"",
     "CURSOR_JUMP_DOWM"},
    {"locations/!BeltPack/BeltPack.xml", "tooltip=\"BP_LANTERN\"", "tooltip=\"BP_LANTERM\"", "BP_LANTERM"},
    {"locations/!BeltPack/BeltPack.xml", "path=\"lantern.xml\"", "path=\"lanterm.xml\"", "lanterm.xml"},
    // Attributes misspelt: a dialog's text width, a setting, a find list's start, an object's cursor.
    {"locations/lamp_room/WatchRoom/Dialogs/hatch_heavy.xml", "text_width=\"700\"", "text_widht=\"700\"",
     "\"text_widht\""},
    {"locations/Settings.xml", "HintRadius=", "HintRadiqs=", "\"HintRadiqs\""},
    {"locations/shore/Loft/ISpy.xml", "<GUI_ISPY_StartPos point=", "<GUI_ISPY_StartPos pint=", "\"pint\""},
    {"locations/lamp_room/Stairs/gameobjects.xml", "name=\"window\" type=\"ClickObj\" cursor_id=",
     "name=\"window\" type=\"ClickObj\" cursor_iq=", "\"cursor_iq\""},
    // One stray "<" stops a location's file: one report, not one for each name pointing into it.
    {"locations/shore/Hint.xml", "<State name=\"anchor\"", "<<State name=\"anchor\"", ""},
    {"locations/shore/TaskList.xml", "<Task text=\"TASK_BOATHOUSE\"", "<<Task text=\"TASK_BOATHOUSE\"", ""},
    {"locations/!Diary/Diary.xml", "<BookMark name=\"tab_tasks\"", "<<BookMark name=\"tab_tasks\"", ""},
    {"locations/shore/Location.xml", "<DefaultSteps>", "<<DefaultSteps>", ""},
};

TEST_F(ContentWordsCompletenessTest, EachMisspellingAnAuthorMetIsToldOnceWhenItsFileIsRead)
{
    const Edition& edition = gEditions->front();
    std::vector<std::string> failures;
    // The changes of one part read together; a file stopped by a fault alone.
    std::vector<Change> changes;
    changes.reserve(std::size(kMisspellings));
    std::map<std::pair<Part, int>, std::vector<const Change*>> batches;
    int alone = 0;
    for (const Misspelling& row : kMisspellings) {
        const auto owner = edition.partOf.find(Folded(row.file));
        if (owner == edition.partOf.end()) {
            failures.push_back(std::string(row.file) + ": no part of the reading reads it");
            continue;
        }
        const std::string& name = edition.logName.at(Folded(row.file));
        const std::string& text = edition.copy->Text(name);
        const std::size_t at = text.find(row.was);
        if (at == std::string::npos) {
            failures.push_back(std::string(row.file) + ": the sample has no " + row.was);
            continue;
        }
        Change& change = changes.emplace_back();
        change.kind = std::string(row.was) + " made " + row.now;
        change.file = name;
        // Told at the line of the start tag that holds the change (a tag may span lines).
        const std::size_t tag = text.rfind('<', at);
        change.line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(tag == std::string::npos ? at : tag), '\n'));
        change.word = row.word;
        change.at = at;
        change.length = std::string(row.was).size();
        change.replacement = row.now;
        batches[{owner->second, change.word.empty() ? ++alone : 0}].push_back(&change);
    }
    for (const auto& [where, batch] : batches)
        for (const ChangeVerdict& verdict : TryChanges(*edition.copy, where.first, batch))
            if (!verdict.fault.empty())
                failures.push_back(verdict.change->kind + "  (" + verdict.change->file + ", line " +
                                   std::to_string(verdict.change->line) + "): " + verdict.fault);
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << std::size(kMisspellings)
                                  << " misspellings are not told once with file, line and word:\n"
                                  << Lines(failures);
}

} // namespace
