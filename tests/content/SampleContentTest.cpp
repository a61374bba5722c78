// Checks the generated sample content as the engine will meet it: packages, manifests, fonts.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <theora/theoradec.h>
#include <unzip.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Only the path is put together when the program starts; the disk is first read inside the tests.
// The packages lie in "_datapaks" and the loose files in "_datadirs" under this folder.
const fs::path kGameDir = fs::path(TESK_BUILD_DIR) / "game";

struct Member {
  std::string name;
  unsigned long size = 0;
};

// Keeps the order in which the archive stores its members, which the sorting test depends on, so
// the list must not be sorted here. A package that does not open records a failure and gives an
// empty list. The check is an EXPECT because a gtest ASSERT can only stand in a function that
// returns void.
std::vector<Member> ListPackage(const fs::path& pak) {
  std::vector<Member> members;
  unzFile zip = unzOpen(pak.string().c_str());
  EXPECT_NE(zip, nullptr) << pak;
  if (!zip) return members;
  for (int result = unzGoToFirstFile(zip); result == UNZ_OK; result = unzGoToNextFile(zip)) {
    char name[1024];
    unz_file_info info;
    unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
    members.push_back({name, info.uncompressed_size});
  }
  unzClose(zip);
  return members;
}

// The last argument of unzLocateFile asks for a match with exact case, so the name has to be
// spelled as the archive spells it, not folded. A package that does not open, a missing member and
// an empty one all give the same empty string.
std::string ReadMember(const fs::path& pak, const std::string& name) {
  unzFile zip = unzOpen(pak.string().c_str());
  std::string bytes;
  if (zip && unzLocateFile(zip, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    char buffer[4096];
    int got;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0) bytes.append(buffer, got);
    unzCloseCurrentFile(zip);
  }
  if (zip) unzClose(zip);
  return bytes;
}

// The order of this list is the order of precedence: ContentView adds the packages one by one and
// the later ones win. A directory iterator promises no order, so without the sort the winner could
// change from one machine to another.
std::vector<fs::path> Packages() {
  std::vector<fs::path> paks;
  for (const auto& entry : fs::directory_iterator(kGameDir / "_datapaks")) {
    if (entry.path().extension() == ".pak") paks.push_back(entry.path());
  }
  std::sort(paks.begin(), paks.end());
  return paks;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 0x7F become where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The merged view the file system gives: later packages and then loose files win. Names are
// folded to lower case with '/' separators, as the engine compares them.
class ContentView {
 public:
  ContentView() {
    // Assigning through operator[] replaces what an earlier source put under the same folded name,
    // so the order of insertion alone decides who wins. The loose files have to stay after the
    // packages.
    for (const fs::path& pak : Packages()) {
      for (const Member& m : ListPackage(pak)) mFiles[Lower(m.name)] = {pak, m.name};
    }
    fs::path loose = kGameDir / "_datadirs";
    // The loose folder is optional. Without this return the iterator below would throw when the
    // folder is absent.
    if (!fs::exists(loose)) return;
    for (const auto& entry : fs::recursive_directory_iterator(loose)) {
      if (!entry.is_regular_file()) continue;
      // The path relative to the loose folder takes the same form as a member name in a package,
      // and generic_string gives '/' on every platform, so that both kinds of source meet under
      // one key.
      mFiles[Lower(fs::relative(entry.path(), loose).generic_string())] = {entry.path(), ""};
    }
  }

  bool Has(const std::string& path) const { return mFiles.count(Lower(path)) > 0; }

  // A path that is not in the view gives an empty string rather than an error. For XML that still
  // shows: TinyXML reports an empty document as an error and gives no root element, which the
  // callers check.
  std::string Read(const std::string& path) const {
    auto found = mFiles.find(Lower(path));
    if (found == mFiles.end()) return {};
    if (!found->second.member.empty()) return ReadMember(found->second.file, found->second.member);
    std::ifstream in(found->second.file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The names come out folded and sorted, since they are the map's keys. This is why the tests can
  // compare folders and extensions in lower case without folding them again.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, source] : mFiles) names.push_back(name);
    return names;
  }

 private:
  struct Source {
    fs::path file;
    std::string member;  // empty for a loose file
  };
  // The key is the folded name, while the member in the value keeps the archive's own spelling,
  // which ReadMember needs to find it.
  std::map<std::string, Source> mFiles;
};

// An empty folder must not add a '/', as a key of the view never starts with one and the lookup
// would miss.
std::string Join(const std::string& folder, const std::string& path) {
  if (folder.empty()) return path;
  return folder + "/" + path;
}

// "scenes/a/b.xml" gives "scenes/a"; a name without a slash gives an empty folder, which Join
// takes as the data root.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

TEST(SampleContent, PackagesAreSortedAndHoldNoEmptyMembers) {
  std::vector<fs::path> paks = Packages();
  ASSERT_GE(paks.size(), 2u);
  for (const fs::path& pak : paks) {
    std::vector<Member> members = ListPackage(pak);
    ASSERT_FALSE(members.empty()) << pak;
    for (size_t i = 0; i < members.size(); ++i) {
      // The file system skips zero-length members, so one would silently go missing.
      EXPECT_GT(members[i].size, 0u) << pak << ": " << members[i].name;
      if (i > 0) {
        // Strictly less, so two members of the same name fail as well as two in the wrong order.
        // The names are compared as stored, with their case.
        EXPECT_LT(members[i - 1].name, members[i].name) << pak;
      }
    }
  }
}

TEST(SampleContent, LaterSourcesOverrideEarlierOnes) {
  ContentView view;
  // patch.pak sorts after base.pak; the loose folder is mounted after every package.
  EXPECT_NE(view.Read("properties/build.xml").find("patch package"), std::string::npos);
  EXPECT_NE(view.Read("strings/origin.xml").find("loose folder"), std::string::npos);
}

TEST(SampleContent, EveryXmlFileIsWellFormed) {
  ContentView view;
  int checked = 0;
  for (const std::string& name : view.Names()) {
    // The length is tested first because size() - 4 would wrap round for a shorter name, and
    // substr throws when its start is past the end.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".xml") continue;
    TiXmlDocument document;
    document.Parse(view.Read(name).c_str());
    EXPECT_FALSE(document.Error()) << name << ": " << document.ErrorDesc() << " at row "
                                   << document.ErrorRow();
    ++checked;
  }
  // Guards against a view that is empty or nearly so, over which the loop would pass without
  // checking much. The other tests end with such a count for the same reason.
  EXPECT_GT(checked, 5);
}

// Walks a manifest and its includes like the resource manager: groups, defaults, entries.
class ManifestWalker {
 public:
  // Only a reference is kept, so the view has to outlive the walker.
  explicit ManifestWalker(const ContentView& view) : mView(view) {}

  // Goes depth first: an Include is walked at the place where it stands, with its path taken from
  // the folder of the manifest that names it. So "a.xml" included by "properties/resources.xml" is
  // read as "properties/a.xml". A failed ASSERT leaves only the current call; a manifest that
  // includes this one goes on with its next child.
  void Walk(const std::string& path) {
    TiXmlDocument document;
    document.Parse(mView.Read(path).c_str());
    ASSERT_FALSE(document.Error()) << path;
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    ASSERT_STREQ(root->Value(), "ResourceManifest");
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
      std::string tag = child->Value();
      if (tag == "Include") {
        Walk(Join(FolderOf(path), child->Attribute("path")));
      } else {
        ASSERT_EQ(tag, "Resources") << path;
        ASSERT_TRUE(child->Attribute("id")) << path;
        WalkGroup(*child, child->Attribute("id"));
      }
    }
  }

  struct Entry {
    std::string id, kind, path, group;
  };
  // Weak entries may repeat an id, in which case the kind of the last one walked stands here,
  // while the list of entries keeps them all.
  std::map<std::string, std::string> kinds;  // id -> kind
  std::vector<Entry> entries;                // in manifest order

 private:
  // A SetDefaults holds for the entries after it, up to the next one in the same group, and
  // nothing is carried over into another group. For example, with the path "images" and the
  // idprefix "IMG_", an entry with the path "star" and no id becomes the path "images/star" and
  // the id "IMG_star".
  void WalkGroup(const TiXmlElement& group, const std::string& groupId) {
    std::string base, prefix;
    // Weak entries are alternatives (the cursor sets): each set may answer the same ids.
    bool weak = false;
    std::set<std::string> groupIds;
    for (const TiXmlElement* e = group.FirstChildElement(); e; e = e->NextSiblingElement()) {
      std::string kind = e->Value();
      const char* pathText = e->Attribute("path");
      std::string path = pathText ? pathText : "";
      // Each SetDefaults replaces all three defaults: one that leaves out a path, a prefix or the
      // weak mark resets it instead of keeping the earlier value. For the weak mark only the
      // attribute's presence counts, not its value.
      if (kind == "SetDefaults") {
        base = path;
        prefix = e->Attribute("idprefix") ? e->Attribute("idprefix") : "";
        weak = e->Attribute("weak") != nullptr;
        continue;
      }
      // A path that starts with '!' is no file path, such as "!ref:" followed by an id, so the
      // default folder must not be put before it.
      if (!path.empty() && path[0] != '!') path = Join(base, path);
      std::string id = prefix + (e->Attribute("id") ? e->Attribute("id") : fs::path(path).stem().string());
      // Within one group an id has to be unique even among weak entries. The weak mark only lifts
      // the check against the ids walked before, which include those of other groups.
      EXPECT_TRUE(groupIds.insert(id).second) << "two entries with the id " << id << " in one group";
      if (!weak) {
        EXPECT_EQ(kinds.count(id), 0u) << "two entries with the id " << id;
      }
      kinds[id] = kind;
      entries.push_back({id, kind, path, groupId});
    }
  }

  const ContentView& mView;
};

// The extension is appended, not exchanged, so the path has to come without one.
bool ResolvesWithExtension(const ContentView& view, const std::string& path,
                           std::initializer_list<const char*> extensions) {
  for (const char* extension : extensions) {
    if (view.Has(path + extension)) return true;
  }
  return false;
}

TEST(SampleContent, EveryManifestEntryFindsItsFile) {
  ContentView view;
  ManifestWalker walker(view);
  walker.Walk("properties/resources.xml");
  ASSERT_FALSE(walker.entries.empty());
  for (const auto& entry : walker.entries) {
    // rfind with the position 0 can match only at the start, so this asks whether the path begins
    // with "!ref:".
    if (entry.path.rfind("!ref:", 0) == 0) {
      // The five characters of "!ref:" are cut off and the rest is the id of another entry, which
      // must be of the same kind. An unknown id makes operator[] give an empty kind, so the
      // comparison fails instead of throwing.
      EXPECT_EQ(walker.kinds[entry.path.substr(5)], entry.kind) << entry.id;
    } else if (entry.kind == "Image") {
      EXPECT_TRUE(ResolvesWithExtension(view, entry.path, {".jpg", ".png", ".ogv"})) << entry.id;
    } else if (entry.kind == "Sound") {
      EXPECT_TRUE(ResolvesWithExtension(view, entry.path, {".ogg", ".wav"})) << entry.id;
    } else if (entry.kind == "Cursor") {
      // A cursor's path is the id of an image, not a file. As WalkGroup puts the default path
      // before it, a cursor matches only where no default path is in force.
      EXPECT_EQ(walker.kinds[entry.path], "Image") << entry.id;
    } else if (entry.kind == "Font" || entry.kind == "StringTable" || entry.kind == "PSystem" ||
               entry.kind == "Gui.Widget") {
      // Particle systems and widgets are named without their extension, fonts and string tables
      // with it.
      bool addXml = entry.kind == "PSystem" || entry.kind == "Gui.Widget";
      std::string file = addXml ? entry.path + ".xml" : entry.path;
      EXPECT_TRUE(view.Has(file)) << entry.id << ": " << file;
    }
  }
  for (const char* id : {"FONT_SYS", "STR_COMMON", "CURSOR_POINTER", "CURSOR_HAND"}) {
    EXPECT_EQ(walker.kinds.count(id), 1u) << id;
  }
}

TEST(SampleContent, FontLayersNameImagesThatExist) {
  ContentView view;
  int fonts = 0;
  for (const std::string& name : view.Names()) {
    if (name.rfind("fonts/", 0) != 0 || fs::path(name).extension() != ".txt") continue;
    ++fonts;
    std::istringstream descriptor(view.Read(name));
    std::string word;
    int layers = 0;
    while (descriptor >> word) {
      // Words are split at white space: after "LayerSetImage" come the layer's name and the quoted
      // image, so neither may hold a space.
      if (word != "LayerSetImage") continue;
      std::string layer, image;
      descriptor >> layer >> image;
      // Takes what lies between the first character and the last quote, which also drops a
      // semicolon after it. For 'Sans18'; the last quote is at 7, so substr(1, 6) gives Sans18.
      // The image is then looked for beside the descriptor.
      image = image.substr(1, image.find_last_of("'\"") - 1);
      EXPECT_TRUE(view.Has(Join(FolderOf(name), image) + ".png")) << name << ": " << image;
      ++layers;
    }
    EXPECT_GE(layers, 1) << name;
  }
  EXPECT_GE(fonts, 3);
}

// Flattens the tree, parents before children, into pairs whose key is the element's name, a dot
// and the attribute's name. An element PSystem with a path gives "PSystem.path". The elements
// around it are not part of the key, so a rule on a key holds at any depth.
void CollectAttributes(const TiXmlElement& element, std::vector<std::pair<std::string, std::string>>& out) {
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
    out.push_back({std::string(element.Value()) + "." + a->Name(), a->Value()});
  }
  for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    CollectAttributes(*child, out);
  }
}

// Scenes name images and fonts by manifest id, and animation and particle files by paths
// relative to the scene's folder, written without ".xml"; particle files name their picture.
TEST(SampleContent, ScenesAndParticlesFindWhatTheyName) {
  ContentView view;
  ManifestWalker walker(view);
  walker.Walk("properties/resources.xml");
  int scenes = 0;
  for (const std::string& name : view.Names()) {
    if (name.rfind("scenes/", 0) != 0 || fs::path(name).extension() != ".xml") continue;
    TiXmlDocument document;
    document.Parse(view.Read(name).c_str());
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr) << name;
    std::vector<std::pair<std::string, std::string>> attributes;
    CollectAttributes(*root, attributes);
    std::string folder = FolderOf(name);
    for (const auto& [key, value] : attributes) {
      if (key == "XSprite.image.id" || key == "Params.ImageId") {
        EXPECT_EQ(walker.kinds[value], "Image") << name << ": " << key << " " << value;
      } else if (key.size() > 8 && key.substr(key.size() - 8) == ".font.id") {
        EXPECT_EQ(walker.kinds[value], "Font") << name << ": " << value;
      } else if (key.size() > 6 && key.substr(key.size() - 6) == ".anima") {
        EXPECT_TRUE(view.Has(Join(folder, value) + ".xml")) << name << ": " << value;
      } else if (key == "PSystem.path") {
        EXPECT_TRUE(view.Has(Join(folder, value) + ".xml")) << name << ": " << value;
      } else if (key == "SoundSource.path") {
        // Unlike the animation and particle paths, a sound's path is taken from the data root, so
        // the scene's folder is not joined to it.
        EXPECT_TRUE(ResolvesWithExtension(view, value, {".ogg", ".wav"})) << name << ": " << value;
      }
      // Paths stay inside their data root: the engine refuses "..".
      EXPECT_EQ(value.find(".."), std::string::npos) << name << ": " << key;
    }
    // Other XML files under "scenes/" have their attributes checked as well, but only those with
    // this root count as scenes.
    if (std::string(root->Value()) == "SceneGraph") ++scenes;
  }
  EXPECT_GE(scenes, 2);
}

// The belt keeps the particle systems that its appearances and merges start for as long as
// the location lasts: each must end by itself (emit for a while, not for ever), or it hangs
// over every level from then on.
TEST(SampleContent, TheBeltsEffectsEndByThemselves) {
  ContentView view;
  ManifestWalker walker(view);
  walker.Walk("properties/resources.xml");
  TiXmlDocument belt;
  belt.Parse(view.Read("locations/!BeltPack/BeltPack.xml").c_str());
  ASSERT_NE(belt.RootElement(), nullptr);
  for (const char* attribute : {"ps_appear_id", "ps_merged_id"}) {
    const char* id = belt.RootElement()->Attribute(attribute);
    ASSERT_NE(id, nullptr) << attribute;
    // The walker's map from id to kind holds no path, so the list of entries is searched to learn
    // which file the id stands for.
    auto entry = std::find_if(walker.entries.begin(), walker.entries.end(),
                              [id](const ManifestWalker::Entry& e) { return e.kind == "PSystem" && e.id == id; });
    ASSERT_NE(entry, walker.entries.end()) << id;
    TiXmlDocument system;
    system.Parse(view.Read(entry->path + ".xml").c_str());
    const TiXmlElement* params = system.RootElement() ? system.RootElement()->FirstChildElement("Params") : nullptr;
    ASSERT_NE(params, nullptr) << entry->path;
    // QueryDoubleAttribute leaves the variable alone when the attribute is missing, so this value
    // stays and passes. Only a negative time fails; zero is accepted.
    double emitTime = 1.0;  // the default
    params->QueryDoubleAttribute("EmitTime", &emitTime);
    EXPECT_GE(emitTime, 0.0) << attribute << " " << id << " emits for ever";
  }
}

// Code points of UTF-8 text; malformed bytes count as themselves.
std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<uint8_t>(text[i]);
    // The lead byte tells how many bytes follow it. A stray continuation byte, 0x80 to 0xBF, gets
    // none and is passed on as it is.
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload: five bits for one byte that follows, four for two,
    // three for three. For the euro sign, E2 82 AC, the lead gives 2, the next byte makes it 0x82
    // and the last one 0x20AC.
    uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    // The bound on the size stops a sequence that the end of the text cuts short; it gives the
    // bits read so far.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) c = c << 6 | (text[i + k] & 0x3F);
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

// The characters a font descriptor lists in "Define Chars (...)": one quoted word each.
std::set<uint32_t> FontCharacters(const std::string& descriptor) {
  std::set<uint32_t> chars;
  size_t at = descriptor.find("Define Chars (");
  size_t end = descriptor.find(");", at);
  // Without the opening words the position is npos, and the condition ends the loop before the
  // first character is read, giving an empty set.
  for (size_t i = at; at != std::string::npos && i < end; ++i) {
    char quote = descriptor[i];
    if (quote != '\'' && quote != '"') continue;
    std::string word;
    // A word ends only at the kind of quote that opened it, so '"' and "'" each list the other
    // quote. A backslash makes the next character count as itself, a quote included. The loop
    // stops on the closing quote, and the outer ++i steps past it.
    for (++i; i < end && descriptor[i] != quote; ++i) {
      if (descriptor[i] == '\\') ++i;
      word += descriptor[i];
    }
    if (!word.empty()) chars.insert(CodePoints(word)[0]);
  }
  return chars;
}

// Every character of every string table, in every language, has a glyph in the text fonts,
// so no text shows a gap.
TEST(SampleContent, TextFontsCoverEveryStringTable) {
  ContentView view;
  std::set<uint32_t> covered = FontCharacters(view.Read("fonts/sans18.txt"));
  // Printable ASCII has 95 characters, so a larger set has to hold some from outside it.
  ASSERT_GT(covered.size(), 95u);
  for (const char* font : {"fonts/sans16.txt", "fonts/serif22.txt", "fonts/serif32.txt"}) {
    // Since the other fonts must list exactly the same characters, the strings below need checking
    // against one set only.
    EXPECT_EQ(FontCharacters(view.Read(font)), covered) << font;
  }
  int tables = 0;
  for (const std::string& name : view.Names()) {
    // Looks for the folder anywhere in the name, so the tables under "localized/" are taken in
    // along with the base ones.
    if (name.find("strings/") == std::string::npos || fs::path(name).extension() != ".xml") continue;
    TiXmlDocument document;
    document.Parse(view.Read(name).c_str());
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr) << name;
    for (const TiXmlElement* e = root->FirstChildElement("String"); e; e = e->NextSiblingElement("String")) {
      // The attribute "text" goes before the element's own text. A string with neither has no
      // characters to check.
      std::string text = e->Attribute("text") ? e->Attribute("text") : (e->GetText() ? e->GetText() : "");
      for (uint32_t c : CodePoints(text)) {
        EXPECT_TRUE(covered.count(c)) << name << ": " << e->Attribute("id") << " uses U+" << std::hex << c;
      }
    }
    ++tables;
  }
  EXPECT_GE(tables, 3);
}

// A localised string table hides the base table of the same path whole, so it has to give
// every id the base one gives: a missing one shows as its "[absent]" placeholder.
TEST(SampleContent, LocalisedTablesGiveEveryIdOfTheTablesTheyHide) {
  ContentView view;
  // Returns a set, so a missing root is recorded with EXPECT and the loop is given a null element
  // to start from, which yields no ids.
  auto ids = [&](const std::string& name) {
    std::set<std::string> found;
    TiXmlDocument document;
    document.Parse(view.Read(name).c_str());
    const TiXmlElement* root = document.RootElement();
    EXPECT_NE(root, nullptr) << name;
    for (const TiXmlElement* e = root ? root->FirstChildElement("String") : nullptr; e;
         e = e->NextSiblingElement("String")) {
      if (e->Attribute("id")) found.insert(e->Attribute("id"));
    }
    return found;
  };
  const std::string prefix = "localized/";
  int tables = 0;
  for (const std::string& name : view.Names()) {
    if (name.rfind(prefix, 0) != 0 || name.find("/strings/") == std::string::npos) continue;
    // For "localized/de/strings/common.xml" the search starts at 10, finds the slash at 12, and
    // the rest from 13 on is "strings/common.xml", the name of the base table.
    std::string hidden = name.substr(name.find('/', prefix.size()) + 1);  // past "localized/<lang>/"
    ASSERT_TRUE(view.Has(hidden)) << name << " hides no base table";
    std::set<std::string> localised = ids(name);
    // The check goes one way: the localised table may hold ids that the base table does not have.
    for (const std::string& id : ids(hidden)) EXPECT_TRUE(localised.count(id)) << name << " lacks " << id;
    ++tables;
  }
  EXPECT_GE(tables, 2);
}

// GUI prototypes name their pictures and fonts by manifest id and their script class by a
// path relative to the prototype's folder, without ".nut". The prototypes of the group
// "Init" are built for the title screen, before the script host starts: they name no class
// (a group without one is a plain container whose buttons speak to the screen that holds it).
TEST(SampleContent, GuiPrototypesFindTheirScriptsAndResources) {
  ContentView view;
  ManifestWalker walker(view);
  walker.Walk("properties/resources.xml");
  int prototypes = 0;
  for (const auto& entry : walker.entries) {
    if (entry.kind != "Gui.Widget") continue;
    TiXmlDocument document;
    document.Parse(view.Read(entry.path + ".xml").c_str());
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr) << entry.path;
    EXPECT_STREQ(root->Value(), "Widget");
    std::vector<std::pair<std::string, std::string>> attributes;
    CollectAttributes(*root, attributes);
    std::string folder = FolderOf(entry.path);
    bool hasClass = false;
    for (const auto& [key, value] : attributes) {
      if (key == "Image.id" || key == "Font.id") {
        // The part of the key before the dot, "Image" or "Font", is also the name of the kind in
        // the manifest, so one line checks both.
        EXPECT_EQ(walker.kinds[value], key.substr(0, key.find('.'))) << entry.path << ": " << value;
      } else if (key == "Path.val") {
        hasClass = true;
        EXPECT_TRUE(view.Has(Join(folder, value) + ".nut")) << entry.path << ": " << value;
      }
    }
    // Fails both ways: a prototype outside "Init" that names no class, and one inside it that
    // does.
    EXPECT_EQ(hasClass, entry.group != "Init") << entry.path << " in the group " << entry.group;
    ++prototypes;
  }
  EXPECT_GE(prototypes, 1);
}

// Memory reader for libvorbisfile.
struct MemoryFile {
  // Borrowed: the string has to stay alive and unchanged while the decoder reads from it.
  const std::string* bytes;
  size_t at = 0;
};

// Keeps to the contract of fread: it returns the number of items, and 0 at the end of the data.
// The position never passes the size, so the subtraction cannot wrap round.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  auto* file = static_cast<MemoryFile*>(source);
  size_t wanted = std::min(size * count, file->bytes->size() - file->at);
  std::memcpy(out, file->bytes->data() + file->at, wanted);
  file->at += wanted;
  return size ? wanted / size : 0;
}

// Decodes the whole Vorbis file; the number of sample frames, or -1 when it does not decode.
long DecodeVorbis(const std::string& bytes, int* channels) {
  MemoryFile file{&bytes};
  OggVorbis_File vorbis;
  // Without seek and tell functions libvorbisfile treats the data as a stream and reads it once
  // from front to back. There is no close function because the caller owns the bytes.
  ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0) return -1;
  *channels = ov_info(&vorbis, -1)->channels;
  long frames = 0;
  char buffer[8192];
  int section = 0;
  // The three numbers ask for little-endian samples of two bytes, signed. ov_read returns bytes, 0
  // at the end and a negative value for a gap or an error, which makes the whole file count as
  // undecodable.
  for (long got; (got = ov_read(&vorbis, buffer, sizeof(buffer), 0, 2, 1, &section)) != 0;) {
    if (got < 0) {
      frames = -1;
      break;
    }
    // A frame is one two-byte sample for each channel: 4096 bytes of stereo are 4096 / (2 * 2) =
    // 1024 frames.
    frames += got / (2 * *channels);
  }
  ov_clear(&vorbis);
  return frames;
}

// Counts the Theora pictures of an Ogg file after checking its three headers.
int CountTheoraFrames(const std::string& bytes, th_info* info) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  // The whole file goes into one buffer, so the loop over the pages never has to feed in more
  // data.
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  ogg_stream_state stream;
  bool started = false;
  th_comment comment;
  th_comment_init(&comment);
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  int headers = 0, frames = 0;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) > 0) {
    // The stream takes its serial number from the first page, and libogg refuses pages with
    // another one. The Theora stream therefore has to be the first in the file.
    if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
    started = true;
    ogg_stream_pagein(&stream, &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&stream, &packet) > 0) {
      if (headers < 3) {
        if (th_decode_headerin(info, &comment, &setup, &packet) <= 0) return -1;
        // The decoder can be made only once all three headers are in, since it is built from the
        // info and the setup tables they fill. Every packet after them is a picture.
        if (++headers == 3) decoder = th_decode_alloc(info, setup);
      } else if (decoder && th_decode_packetin(decoder, &packet, nullptr) >= 0) {
        ++frames;
      }
    }
  }
  if (started) ogg_stream_clear(&stream);
  // The info is not cleared here: it belongs to the caller, who still reads the picture size from
  // it.
  th_decode_free(decoder);
  th_setup_free(setup);
  th_comment_clear(&comment);
  ogg_sync_clear(&sync);
  return headers == 3 ? frames : -1;
}

// Starts at the highest byte and shifts down to the lowest: the bytes 44 AC give 0xAC, then
// 0xAC44, which is 44100. The caller makes sure that all the bytes exist and that there are no
// more than four.
uint32_t Little(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(SampleContent, SoundsAndVideoDecode) {
  ContentView view;
  int sounds = 0, videos = 0;
  for (const std::string& name : view.Names()) {
    std::string extension = fs::path(name).extension().string();
    std::string bytes = view.Read(name);
    if (extension == ".ogg") {
      int channels = 0;
      // The lower bound also catches the -1 that stands for a file that does not decode.
      EXPECT_GT(DecodeVorbis(bytes, &channels), 4000) << name;
      ++sounds;
    } else if (extension == ".wav") {
      // An ASSERT, because the checks after it read at fixed places within the first 44 bytes.
      // They expect the plain layout, in which the data's size is at 40 and the samples fill the
      // rest of the file with no chunk after them.
      ASSERT_GT(bytes.size(), 44u) << name;
      EXPECT_EQ(bytes.substr(0, 4), "RIFF") << name;
      EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << name;
      EXPECT_EQ(Little(bytes, 20, 2), 1u) << name << ": PCM";
      EXPECT_EQ(Little(bytes, 34, 2), 16u) << name << ": 16 bits";
      EXPECT_EQ(Little(bytes, 40, 4), bytes.size() - 44) << name << ": data size";
      ++sounds;
    } else if (extension == ".ogv") {
      th_info info;
      th_info_init(&info);
      // Besides counting, this call fills the info from the headers, so it has to come before the
      // checks of the picture size, and the clearing after them.
      EXPECT_GT(CountTheoraFrames(bytes, &info), 25) << name;
      // The picture converter needs even sizes.
      EXPECT_EQ(info.pic_width % 2, 0u) << name;
      EXPECT_EQ(info.pic_height % 2, 0u) << name;
      th_info_clear(&info);
      ++videos;
    }
  }
  EXPECT_GE(sounds, 5);
  EXPECT_GE(videos, 1);
}

}  // namespace
