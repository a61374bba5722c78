// Reading resource manifests: the element walk, includes, defaults, error texts and the section table.
#include "tesk/_fendle/ResourceManager.h"

#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/ContentElements.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileNames.h"
#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Vfs.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace Fendle {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The parser stopped on a fault in a file that opened: it reported the fault itself. A file
// that does not open stops it before its first line, and is its caller's to tell.
bool ParserTold(const XMLParser& parser) { return parser.HasFailed() && parser.GetCurrentLineNum() > 0; }

// An include path names a file beside the including one unless it is absolute: with
// "abs" anything but a path that climbs out with "..", without it only "./" or ".\".
bool IncludeIsAbsolute(const nstd::string& path, bool abs)
{
    if (path.StartsWith(".."))
        return false;
    if (abs)
        return true;
    // So "./common/fonts.xml" is used as written, while "common/fonts.xml" is joined to the folder
    // of the including manifest. The size test comes first, so an empty path or a lone "." is not
    // indexed past its end.
    return path.size() >= 2 && path[0] == '.' && IsSeparator(path[1]);
}

constexpr uint32_t kFileFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

std::string PlaceOf(const XMLParser& parser) { return tesk::ReportedPath(parser.GetFileName().c_str()); }

} // namespace

// ---- the section table ----

uint32_t ResourceManager::Section::Hash(const char* name)
{
    // A running hash h and the sum s of its successive values are folded together, with unsigned
    // wraparound. For "A" (0x41), h becomes 0x1234 + (0x4911 ^ 0x123) = 0x5A66 and s is the same,
    // so they cancel and the result is h >> 8 = 0x5A.
    uint32_t h = 0x1234;
    uint32_t s = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) {
        h = h + ((*c + 4 * h) ^ (h >> 4));
        s = s + h;
    }
    return (h >> 8) ^ s ^ h;
}

ResourceManager::Section*& ResourceManager::Section::Bucket(uint32_t hash)
{
    // A local static, so the table exists as soon as the first section registers, whatever the
    // order in which static objects are constructed.
    static Section* buckets[kBuckets] = {};
    // The mask reaches every bucket only while kBuckets is a power of two. The slot is returned by
    // reference because registering and leaving both rewrite the head of the chain.
    return buckets[hash & (kBuckets - 1)];
}

ResourceManager::Section::Section(const char* name) : mName(name), mHash(Hash(name))
{
    // The new section goes in front of its chain, and mNext keeps the former head for the
    // destructor to put back. The name is kept as a pointer by the strcmp in Find, so it must stay
    // valid as long as the section.
    Section*& head = Bucket(mHash);
    mNext = head;
    head = this;
}

// Sections leave in reverse order of registration, so this one heads its bucket.
ResourceManager::Section::~Section() { Bucket(mHash) = mNext; }

ResourceManager::Section* ResourceManager::Section::Find(const char* name)
{
    const uint32_t hash = Hash(name);
    for (Section* section = Bucket(hash); section; section = section->mNext)
        if (section->mHash == hash || std::strcmp(section->mName, name) == 0)
            return section;
    return nullptr;
}

std::vector<std::string> ResourceManager::Section::Names()
{
    std::vector<std::string> names;
    for (int bucket = 0; bucket < kBuckets; ++bucket)
        for (Section* section = Bucket(uint32_t(bucket)); section; section = section->mNext)
            names.emplace_back(section->mName);
    // Sorted so that the candidates listed for an unknown element do not depend on hash values or
    // registration order.
    std::sort(names.begin(), names.end());
    return names;
}

// ---- contexts ----

bool ResourceManager::ParseContext::Fail(const nstd::string& text)
{
    // The first failure wins: later ones change neither the text nor the told flag. The result is
    // false in either case, so callers can write "return context.Fail(...)".
    if (failed)
        return false;
    failed = true;
    told = parser != nullptr && ParserTold(*parser);
    // In the one wording of content reports: "<file>, line <L>: <text>".
    error = nstd::string();
    if (parser && !parser->GetFileName().empty()) {
        error += tesk::ReportedPath(parser->GetFileName().c_str()).c_str();
        // A line of 0 means the parser has not reached its first line, so only the file is named
        // then.
        if (parser->GetCurrentLineNum() > 0)
            error += nstd::string(", line ") + std::to_string(parser->GetCurrentLineNum()).c_str();
        error += ": ";
    }
    error = WithRefusedPackages(error + text);
    return false;
}

bool ResourceManager::ParseContext::FailUnexpectedText()
{
    // Both values are taken before Fail runs, because Fail sets the failed flag. Without them, a
    // second failure could overwrite the told flag that belongs to the first.
    const bool first = !failed;
    const bool parserTells = parser != nullptr && parser->HasFaults();
    Fail(nstd::string("Element Not Expected '") + (element ? element->GetValue() : nstd::string()) + "'");
    if (first && parserTells)
        told = true;
    return false;
}

const nstd::string* ResourceManager::ParseContext::Attr(const char* name) const
{
    return element ? element->FindAttribute(name) : nullptr;
}

nstd::string ResourceManager::ParseContext::AttrText(const char* name) const
{
    const nstd::string* value = Attr(name);
    return value ? *value : nstd::string();
}

const nstd::string* ResourceManager::ParseContext::Attr(const char* name, const tesk::NameKind& kind) const
{
    // This object lives until the lookup has returned, so the read takes place while its kind is
    // declared.
    const tesk::DeclareRead declare(kind);
    return Attr(name);
}

nstd::string ResourceManager::ParseContext::AttrText(const char* name, const tesk::NameKind& kind) const
{
    const nstd::string* value = Attr(name, kind);
    return value ? *value : nstd::string();
}

nstd::string ResourceManager::ParseContext::Word(const char* name, const tesk::Words& words) const
{
    const nstd::string value = AttrText(name, words.Kind());
    // The check's outcome does not change the result: the word is returned as written even when it
    // is not among the accepted ones.
    if (parser != nullptr)
        tesk::CheckWord(words, std::string_view(value.c_str(), value.size()), parser->GetFileName().c_str(),
                        parser->GetCurrentLineNum());
    return value;
}

const nstd::string* ResourceManager::ParseContext::Numbers(const char* name, bool integers) const
{
    const nstd::string* value = Attr(name, tesk::kNumber);
    // An unsound list is reported but still returned, so the caller must cope with such text. A
    // value can only be found when there is an element, which is why the element is used without a
    // test in the message.
    if (value != nullptr && parser != nullptr && !NumberListIsSound(*value, integers))
        tesk::ReportNotANumber(PlaceOf(*parser), parser->GetCurrentLineNum(),
                               std::string_view(value->c_str(), value->size()),
                               std::string("attribute \"") + name + "\" of \"" + element->GetValue().c_str() + "\"");
    return value;
}

// ---- manifests ----

bool ResourceManager::LoadManifest(const tesk::vfs::Path& path, ParseContext& context)
{
    // The mutex has to be recursive: an Include element calls this method again on the same thread
    // while the outer manifest is still being read.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The paths of the entries are looked up once the outermost manifest is read (an entry
    // may name one declared after it) and its parser has told its faults (the names given past
    // a fault are not told): each that names nothing is told at its line, whatever its group
    // and whether it is ever loaded.
    const bool outermost = mOpenManifests.empty();
    tesk::NameUses names;
    bool ok = false;
    {
        // The collector exists only for the outermost manifest and ends with this block, so names
        // from nested manifests land in the same list and the lookups below run after collecting
        // has stopped.
        std::optional<tesk::CollectNames> collect;
        if (outermost)
            collect.emplace(names);
        ok = ReadManifestFile(path, context);
    }
    // This also happens when reading failed, so the names gathered up to that point are still
    // looked up.
    if (outermost)
        ResolvePaths(names);
    return ok;
}

bool ResourceManager::ReadManifestFile(const tesk::vfs::Path& path, ParseContext& context)
{
    XMLParser parser;
    XMLElement element;
    context.manager = this;
    if (!parser.OpenFile(path)) {
        // For a fresh context the parser pointer is not set yet, so Fail cannot ask this parser
        // whether it told the fault. The flag is therefore set here, but only if this failure is
        // the one that was recorded.
        const bool first = !context.failed;
        context.Fail(nstd::string("Resource file not found: ") + tesk::ReportedPath(path.c_str()).c_str());
        if (first)
            context.told = ParserTold(parser);
        return false;
    }
    context.parser = &parser;
    context.element = &element;
    context.failed = false;
    context.told = false;
    context.group = nullptr;
    // The list of manifests being read serves two purposes: LoadManifest takes an empty list to
    // mean the outermost file, and ReadInclude searches it for cycles. Each push must therefore be
    // matched by a pop, also when reading fails.
    mOpenManifests.push_back(path.Text());
    const bool ok = ReadManifest(context);
    mOpenManifests.pop_back();
    // Parser and element are locals of this method, so the context must not keep pointing at them
    // after the return.
    context.parser = nullptr;
    context.element = nullptr;
    return ok;
}

bool ResourceManager::ReadManifest(ParseContext& context)
{
    XMLParser& parser = *context.parser;
    XMLElement& element = *context.element;
    bool found = false;
    // Anything ahead of the first start tag is skipped, and that tag must then be the root.
    while (!found && parser.NextElement(element))
        found = element.GetType() == XMLElement::kStartTag;
    if (!found)
        return context.Fail(parser.HasFailed() ? parser.GetErrorText() : nstd::string("Expecting ResourceManifest tag"));
    if (!(element.GetValue() == "ResourceManifest"))
        return context.Fail("Expecting ResourceManifest tag");
    // Comes after the attributes have been asked for and before NextElement, which is handed the
    // same element object again.
    parser.KeepUnasked(element);
    // The results of the readers called here are ignored; the loop stops through context.failed. A
    // reader that fails without setting that flag would let the manifest carry on.
    while (!context.failed && parser.NextElement(element)) {
        if (element.GetType() == XMLElement::kStartTag) {
            if (element.GetValue() == "Resources")
                ReadGroup(context);
            else if (element.GetValue() == "Include")
                ReadInclude(context);
            else
                PassOverElement(context, "ResourceManifest", {"Resources", "Include"});
        } else if (element.GetType() == XMLElement::kText) {
            context.FailUnexpectedText();
        }
    }
    // NextElement returns false at the end of the file as well as on a parser fault, so the two
    // are told apart here.
    if (!context.failed && parser.HasFailed())
        context.Fail(parser.GetErrorText());
    return !context.failed;
}

// An entry holds no element: one inside it is told and passed over.
bool ResourceManager::ExpectEndTag(ParseContext& context, const char* parent)
{
    XMLParser& parser = *context.parser;
    XMLElement& element = *context.element;
    // The first end tag met is the entry's own, because PassOverElement consumes nested elements
    // together with their end tags.
    while (parser.NextElement(element)) {
        const int type = element.GetType();
        if (type == XMLElement::kEndTag)
            return true;
        if (type == XMLElement::kText)
            return context.FailUnexpectedText();
        if (type == XMLElement::kStartTag && !PassOverElement(context, parent, {}))
            return false;
    }
    return context.Fail("Unexpected element found.");
}

bool ResourceManager::PassOverElement(ParseContext& context, const char* parent,
                                      const std::vector<std::string>& candidates)
{
    XMLParser& parser = *context.parser;
    XMLElement& element = *context.element;
    tesk::ReportElementNotRead(PlaceOf(parser), parser.GetCurrentLineNum(), element.GetValue().c_str(), parent,
                               candidates);
    // The start tag already read counts as depth 1. For an unknown element holding one child the
    // depth goes 1, 2, 1, 0, and the loop ends having consumed the outer end tag. Text inside is
    // dropped, and the context is not marked as failed unless the input runs out.
    for (int depth = 1; depth > 0;) {
        if (!parser.NextElement(element))
            return context.Fail("Unexpected element found.");
        if (element.GetType() == XMLElement::kStartTag)
            ++depth;
        else if (element.GetType() == XMLElement::kEndTag)
            --depth;
    }
    return true;
}

bool ResourceManager::ReadGroup(ParseContext& context)
{
    XMLParser& parser = *context.parser;
    XMLElement& element = *context.element;
    const nstd::string id = context.AttrText("id", tesk::kText);
    if (id.empty())
        return context.Fail("No id specified.");
    context.group = FindOrCreateGroup(id);
    parser.KeepUnasked(element);
    bool ok = true;
    // If the parser stops inside the group, the loop ends with ok still true; ReadManifest then
    // notices the parser fault after its own loop.
    while (ok && parser.NextElement(element)) {
        const int type = element.GetType();
        if (type == XMLElement::kEndTag)
            break;
        if (type == XMLElement::kText) {
            ok = context.FailUnexpectedText();
        } else if (type == XMLElement::kStartTag) {
            Section* section = Section::Find(element.GetValue().c_str());
            if (!section) {
                ok = PassOverElement(context, "Resources", Section::Names());
                continue;
            }
            Group* group = context.group;
            // Not every section adds an entry: SetDefaults only changes the context. Comparing the
            // sizes keeps RecordPath from being called on the entry before it a second time.
            const size_t before = group->mEntries.size();
            ok = section->Parse(context);
            if (ok)
                parser.KeepUnasked(element);
            // Recorded only once the whole Parse has returned, so the fields it sets are in place
            // when the entry is asked for the kind of its path.
            if (ok && group->mEntries.size() > before)
                group->mEntries.back()->RecordPath();
            ok = ok && ExpectEndTag(context, section->GetName());
        }
    }
    // Defaults last until the end of their Resources element; the next group starts without
    // prefix, base folder or weak flag.
    context.idPrefix = nstd::string();
    context.basePath = tesk::vfs::Path();
    context.group = nullptr;
    context.weak = false;
    return ok;
}

bool ResourceManager::ReadInclude(ParseContext& context)
{
    nstd::string path = context.AttrText("path", tesk::names::kFile);
    // "path" takes precedence over "file", even when it is present but empty.
    if (!context.Has("path", tesk::names::kFile))
        path = context.AttrText("file", tesk::names::kFile);
    if (!context.Has("path", tesk::names::kFile) && !context.Has("file", tesk::names::kFile))
        return context.Fail("Incorrect Include element");
    tesk::vfs::Path file(path);
    if (!IncludeIsAbsolute(path, context.Has("abs")))
        file = context.parser->GetFileName().Folder() / path;
    context.parser->KeepUnasked(*context.element);
    // Only manifests still open are compared, by their path text. Including one file twice in a
    // row is no cycle, since its entry is popped after the first reading.
    if (std::find(mOpenManifests.begin(), mOpenManifests.end(), file.Text()) != mOpenManifests.end())
        return context.Fail(nstd::string("Include cycle: ") + tesk::ReportedPath(file.c_str()).c_str());
    // A manifest that is not there is told at the include's line; the manifest stops there.
    if (!tesk::vfs::Resolve(file, kFileFlags)) {
        const std::string where = "(no file " + tesk::ReportedPath(file.c_str()) + ")";
        const int line = context.parser->GetCurrentLineNum();
        const std::string text = tesk::NamesNothing(PlaceOf(*context.parser), line, "manifest", path.c_str(), where);
        tesk::ReportNamesNothing(PlaceOf(*context.parser), line, "manifest", path.c_str(), where);
        if (!context.failed) {
            // The fields are set directly instead of through Fail, because the text already
            // carries file and line and the report has already been made.
            context.failed = true;
            context.told = true;
            context.error = text.c_str();
        }
        return false;
    }
    // The nested manifest gets its own context, so the parser, element and group of the including
    // one stay untouched, and its defaults do not reach into the included file.
    ParseContext inner;
    if (!LoadManifest(file, inner)) {
        // The included manifest's fault names its own file and line, then the include's.
        if (!context.failed) {
            context.failed = true;
            context.told = inner.told;
            context.error = inner.error + " (in the manifest included at " + PlaceOf(*context.parser).c_str() +
                            ", line " + std::to_string(context.parser->GetCurrentLineNum()).c_str() + ")";
        }
        return false;
    }
    return ExpectEndTag(context, "Include");
}

// ---- looking up the paths ----

bool ResourceManager::Declares(const std::string& id) const
{
    if (mIds.count(id) != 0)
        return true;
    // Weak entries never enter mIds, so the groups have to be searched as well before an id counts
    // as undeclared.
    for (const auto& [name, group] : mGroups)
        for (const auto& entry : group->mEntries)
            if (entry->mId.str() == id)
                return true;
    return false;
}

bool ResourceManager::DeclaresImage(const std::string& id) const
{
    // mIds alone would not do, since the kind matters here and weak entries count too. A Ref is
    // accepted by its kind without following it to its target.
    for (const auto& [name, group] : mGroups)
        for (const auto& entry : group->mEntries)
            if ((entry->mKind == kImage || entry->mKind == kRef) && entry->mId.str() == id)
                return true;
    return false;
}

namespace {

// A path under a SetDefaults folder that holds nothing: that folder was told.
bool ScopeMissing(const tesk::NameUse& use)
{
    return !use.scope.empty() && !tesk::vfs::FolderExists(tesk::vfs::Path(nstd::string(use.scope.c_str())));
}

// The lookup of a path whose folder may be a SetDefaults folder told already.
tesk::NameResolver::Lookup InFolder(tesk::NameResolver::Lookup lookup)
{
    // The wrapped lookup is captured by value, because the returned function outlives this call's
    // parameter. The folder test runs first, so nothing is searched under a folder that is
    // missing.
    return [lookup](const tesk::NameUse& use, std::string& where) {
        return ScopeMissing(use) ? tesk::NameFound::kUnsound : lookup(use, where);
    };
}

} // namespace

void ResourceManager::ResolvePaths(const tesk::NameUses& names)
{
    if (names.Empty())
        return;
    using tesk::NameFound;
    using tesk::NameUse;
    tesk::NameResolver resolver;
    resolver.Define(kFolder, [](const NameUse& use, std::string& where) {
        tesk::vfs::Path folder;
        // The scope is the manifest's folder for a relative SetDefaults and empty otherwise. The
        // join fails for a path that climbs out, which is then told as missing without asking the
        // file system.
        if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(nstd::string(use.scope.c_str())), nstd::string(use.name.c_str()),
                                      folder)) {
            where = "(a path that leaves the game's data)";
            return NameFound::kMissing;
        }
        if (tesk::vfs::FolderExists(folder))
            return NameFound::kFound;
        where = "(no folder " + tesk::ReportedPath(folder.c_str()) + " in the game's files)";
        return NameFound::kMissing;
    });
    resolver.Define(tesk::names::kFile, InFolder([](const NameUse& use, std::string& where) {
                        return tesk::FindNamedFile(use, "", where);
                    }));
    // The image loader's extensions, or the name as written.
    resolver.Define(tesk::names::kImageFile, InFolder([](const NameUse& use, std::string& where) {
        // For "hero" this tries hero.jpg, hero.png and hero.ogv, and only then "hero" itself. The
        // explanations of the failed tries are discarded; the last lookup supplies the one that is
        // shown.
        for (const char* extension : {".jpg", ".png", ".ogv"}) {
            std::string unused;
            if (tesk::FindNamedFile(use, extension, unused) == NameFound::kFound)
                return NameFound::kFound;
        }
        const NameFound found = tesk::FindNamedFile(use, "", where);
        // The prefix test keeps other explanations unchanged. The insertion goes before the
        // closing bracket: "(no file hero)" becomes "(no file hero, nor with .jpg, .png or .ogv)".
        if (found == NameFound::kMissing && where.rfind("(no file ", 0) == 0)
            where.insert(where.size() - 1, ", nor with .jpg, .png or .ogv");
        return found;
    }));
    resolver.Define(tesk::names::kParticleSystem, InFolder([](const NameUse& use, std::string& where) {
                        return tesk::FindNamedFile(use, ".xml", where);
                    }));
    resolver.Define(kLayoutFile, InFolder([](const NameUse& use, std::string& where) {
        // Both "menu" and "menu.xml" lead to menu.xml; the extension is added only where it is not
        // written out.
        return tesk::FindNamedFile(use, tesk::HasExtension(nstd::string(use.name.c_str()), "xml") ? "" : ".xml", where);
    }));
    resolver.Define(kCursorImage, [this](const NameUse& use, std::string&) {
        std::string unused;
        // A cursor may name an image entry or a file, so the missing folder is considered last: a
        // declared id is found whether or not the folder exists.
        if (DeclaresImage(use.name) || tesk::FindNamedFile(use, "", unused) == NameFound::kFound)
            return NameFound::kFound;
        return ScopeMissing(use) ? NameFound::kUnsound : NameFound::kMissing;
    });
    resolver.Define(kResourceRef, [this](const NameUse& use, std::string&) {
        return Declares(use.name) ? NameFound::kFound : NameFound::kMissing;
    });
    resolver.Resolve(names);
}

void ResourceManager::BaseRes::RecordPath() const
{
    if (mGiven.empty())
        return;
    // "!ref:" + id names another entry, wherever it is declared.
    if (IsRefPath(mGiven)) {
        tesk::RecordName(kResourceRef, RefIdOf(mGiven).c_str(), mManifest.c_str(), mLine, "");
        return;
    }
    const tesk::NameKind* kind = PathKind();
    if (kind == nullptr || mGiven[0] == '!')
        return;
    // The path is passed as the manifest gave it, with the base folder alongside as its scope. An
    // id does not live in a folder, so a resource reference gets an empty scope.
    tesk::RecordName(*kind, mGiven.c_str(), mManifest.c_str(), mLine, kind == &kResourceRef ? "" : mScope.c_str());
}

bool ResourceManager::BaseRes::FailMissing(LoadContext& context, const tesk::NameKind& kind, const std::string& where)
{
    // A package that could not be read is the likely reason.
    const std::string place = where + WithRefusedPackages(nstd::string()).c_str();
    // Named as the manifest's lookup named it: the id of a "!ref:" path.
    const nstd::string name = IsRefPath(mGiven) ? RefIdOf(mGiven) : mGiven;
    const std::string text = tesk::NamesNothing(mManifest.c_str(), mLine, kind.word, name.c_str(), place);
    // Under a SetDefaults folder that holds nothing, that folder was told.
    if (mScope.empty() || tesk::vfs::FolderExists(tesk::vfs::Path(mScope)))
        tesk::ReportNamesNothing(mManifest.c_str(), mLine, kind.word, name.c_str(), place);
    // The context is marked as told even when the report was held back for a missing folder, and
    // an earlier failure in it is kept.
    if (!context.failed) {
        context.failed = true;
        context.told = true;
        context.placed = true;
        context.error = text.c_str();
    }
    return false;
}

// ---- "SetDefaults" ----

class SetDefaultsSection : public ResourceManager::Section {
public:
    SetDefaultsSection() : Section("SetDefaults") {}
    bool Parse(ResourceManager::ParseContext& context) override
    {
        nstd::string prefix = context.AttrText("idprefix", tesk::kText);
        // One trailing separator is cut off, and nothing is put between prefix and id later:
        // "IMG/" with "HERO" gives "IMGHERO", "IMG_" gives "IMG_HERO".
        if (!prefix.empty() && IsSeparator(prefix[prefix.size() - 1]))
            prefix = prefix.SubString(0, prefix.size() - 1);
        // Each SetDefaults replaces all three defaults. An attribute left out resets its value
        // instead of keeping the one from an earlier SetDefaults in the group.
        context.idPrefix = prefix;
        const nstd::string base = context.AttrText("path", tesk::names::kFile);
        if (context.Has("relative"))
            context.basePath = context.parser->GetFileName().Folder() / base;
        else
            context.basePath = tesk::vfs::Path(base);
        context.weak = context.Has("weak");
        // A folder that holds no file is told at this line, once, and not at each entry under it.
        if (!base.empty())
            tesk::RecordName(kFolder, base.c_str(), PlaceOf(*context.parser), context.parser->GetCurrentLineNum(),
                             context.Has("relative") ? context.parser->GetFileName().Folder().Text().c_str() : "");
        return true;
    }
};

// ---- the common part of every entry ----

bool ResourceManager::BaseRes::Parse(ParseContext& context)
{
    const nstd::string path = context.AttrText("path", tesk::names::kFile);
    mGiven = path;
    // A path starting with "!" is not a file name, so no folder is put in front of it. In these
    // cases mScope is not set, and later lookups take the path as it stands. Otherwise base
    // "images" and path "ui/hero" give "images/ui/hero".
    if (path.empty() || path[0] == '!' || context.basePath.empty()) {
        mPath = path;
    } else {
        mPath = tesk::vfs::Path(context.basePath / path).Text();
        mScope = context.basePath.Text();
    }
    if (context.Has("id", tesk::kText))
        mId = context.idPrefix + context.AttrText("id", tesk::kText);
    else
        mId = context.idPrefix + tesk::FileNameOf(mPath, true);
    if (context.parser != nullptr) {
        // Named as content authors write paths.
        mManifest = tesk::ReportedPath(context.parser->GetFileName().c_str()).c_str();
        mLine = context.parser->GetCurrentLineNum();
    }
    Group* group = context.group;
    mGroup = group;
    // The entry joins its group before the weak and duplicate checks, so weak entries and replaced
    // ones are listed there too. ReadGroup relies on the newest entry being last.
    group->mEntries.emplace_back(this);
    ++group->mCount;
    mWeak = context.weak;
    // Weak entries stop here: they are not linked under their id, so they neither replace another
    // entry nor raise the duplicate report.
    if (mWeak)
        return true;
    ResourceManager* manager = context.manager;
    auto it = manager->mIds.find(mId.str());
    if (it != manager->mIds.end()) {
        // Two entries of one id are a content error, not a stop: the later one is used.
        BaseRes* earlier = it->second.back();
        ReportContentError(nstd::string("The resource id ") + mId + " is declared twice: \"" +
                           tesk::ReportedPath(earlier->mPath.c_str()).c_str() + "\" in " + earlier->mManifest +
                           ", then \"" + tesk::ReportedPath(mPath.c_str()).c_str() + "\" in " + mManifest +
                           "; the later one is used");
        // Follows the report, which still reads the earlier entry's path and manifest. The earlier
        // one has to be unlinked before the new one is linked under the same id.
        manager->Unlink(earlier);
    }
    manager->Link(this);
    return true;
}

// The built-in kinds, in the order the hash table expects them.
static ResourceManager::ResFactory<ResourceManager::RefRes> sRefSection("Ref");
// Each of these statics registers its element name in the section table when constructed. Statics
// of one file are destroyed in reverse order, which the Section destructor depends on to restore
// its bucket.
static ResourceManager::ResFactory<ResourceManager::ImageRes> sImageSection("Image");
static ResourceManager::ResFactory<ResourceManager::FontRes> sFontSection("Font");
static ResourceManager::ResFactory<ResourceManager::StringRes> sStringSection("String");
static ResourceManager::ResFactory<ResourceManager::StringTableRes> sStringTableSection("StringTable");
static ResourceManager::ResFactory<ResourceManager::PSystemRes> sPSystemSection("PSystem");
// Needs no factory, because it creates no entry and only alters the context for those that follow.
static SetDefaultsSection sSetDefaultsSection;

} // namespace Fendle
