// Fendle::ResourceManager: the global registry of named resources, filled from manifests and loaded by groups.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tesk/_fendle/VfsResMap.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

class StringTable;

namespace tesk::sound {
class Sound;
}

namespace Fendle {

class Font;
class Image;
class XMLElement;
class XMLParser;

// The kinds of an entry's path that only the manifest's reader looks up (the others are
// tesk/core/NameKinds.h's): a SetDefaults folder, a layout file (named with or without its ".xml"), and a cursor's
// image, an image entry's id (a weak one too) or a cursor file.
inline constexpr tesk::NameKind kLayoutFile{"layout", "in the game's files"};
inline constexpr tesk::NameKind kFolder{"folder", "in the game's files"};
// The id a Ref entry or a "!ref:" path gives: another entry of the manifests read.
inline constexpr tesk::NameKind kResourceRef{"resource", "among the entries of the manifest"};
inline constexpr tesk::NameKind kCursorImage{"cursor image", "among the image entries of the manifest and the cursor files"};

class ResourceManager : public VFS::ResMap {
public:
    // Kind numbers of the entries; kAny matches every kind in a lookup.
    enum Kind : int {
        kAny = 0,
        kRef = 1,
        kImage = 2,
        kSound = 3,
        kFont = 4,
        kString = 5,
        kStringTable = 6,
        kPSystem = 7,
    };

    class BaseRes;
    class Group;
    class RefRes;
    class ImageRes;
    class SoundRes;
    class FontRes;
    class StringRes;
    class StringTableRes;
    class PSystemRes;

    // The state of one manifest file being read.
    struct ParseContext {
        XMLParser* parser = nullptr;
        XMLElement* element = nullptr;
        ResourceManager* manager = nullptr;
        nstd::string error;
        bool failed = false;
        // The first error's fault was reported already on the content-error road (the
        // parser told the file, line and column): whoever ends on the error shows no second
        // box for it.
        bool told = false;
        bool weak = false;
        Group* group = nullptr;
        tesk::vfs::Path basePath;
        nstd::string idPrefix;

        // Keeps the first error, with the parser's line and file when known; false. An error
        // met once the parser has stopped on a fault it reported is marked told.
        bool Fail(const nstd::string& text);
        // Text where only elements belong. When the parser has found what was read not sound
        // (a control character alone on a line reads as such a text), the parser tells that,
        // and this error is marked told; false.
        bool FailUnexpectedText();
        // The element's attribute, or null.
        const nstd::string* Attr(const char* name) const;
        nstd::string AttrText(const char* name) const;
        // Whether the element gives the attribute: a flag of its presence, or a value of that
        // kind read when given (an id, a path, a word).
        bool Has(const char* name, const tesk::NameKind& kind = tesk::kNumber) const { return Attr(name, kind) != nullptr; }
        // The same for a value of that kind (tesk/core/ContentNames.h): entries read every
        // value through these, so that the completeness check knows what each is. The names
        // are not recorded for a resolver: each entry's loader looks its own up as it loads (a
        // file that is not there, a reference that names nothing are told with the entry).
        const nstd::string* Attr(const char* name, const tesk::NameKind& kind) const;
        nstd::string AttrText(const char* name, const tesk::NameKind& kind) const;
        // A value compared with fixed words (tesk::Words): one that is none of them is told at
        // the manifest's file and line, and the entry goes on with it.
        nstd::string Word(const char* name, const tesk::Words& words) const;
        // A value of numbers parted by commas (decimal integers when integers): one whose text
        // is not that ("12px", a word) is told once at the manifest's file and line with the
        // text, and the entry goes on with what the list parsers read of it.
        const nstd::string* Numbers(const char* name, bool integers) const;
    };

    // The state of one group load or one on-demand load.
    struct LoadContext {
        ResourceManager* manager = nullptr;
        size_t cursor = 0;
        Group* group = nullptr;
        size_t end = 0;
        nstd::string error;
        bool failed = false;
        // The first error's fault was reported already on the content-error road (its
        // reader told the file, line and column): whoever ends on the error shows no second
        // box for it.
        bool told = false;
        // The first error names the manifest and the entry's line itself (a name that names
        // nothing): the declaration is not added to it.
        bool placed = false;

        // Keeps the first error; false.
        bool Fail(const nstd::string& text);
        // The same, for a fault that has been reported already.
        bool FailTold(const nstd::string& text);
        // The same, for a text that names the entry's manifest and line.
        bool FailPlaced(const nstd::string& text);
        // The first error as the player reads it: with the entry's declaration unless the
        // text names its place already.
        nstd::string ErrorOf(const BaseRes& entry) const;
    };

    // One declared resource.
    class BaseRes {
    public:
        explicit BaseRes(int kind) : mKind(kind) {}
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes() = default;
        virtual bool Parse(ParseContext& context);
        virtual bool Load(LoadContext& context) = 0;
        virtual void Unload() = 0;
        // The loaded object as content files receive it; empty by default.
        virtual boost::any Value() { return boost::any(); }
        // The kind of name its path is, looked up once the manifest is read; null: none is
        // (a system font, a kind that names no file).
        virtual const tesk::NameKind* PathKind() const { return nullptr; }
        // Records the path for the lookup when it has a kind (tesk::RecordName).
        void RecordPath() const;
        // Its file is not there (where: where it was looked for): told once, at the manifest's line
        // as the lookup tells it (nothing more when its SetDefaults' folder was told), and the
        // load fails as told; false.
        bool FailMissing(LoadContext& context, const tesk::NameKind& kind, const std::string& where);
        // The id its Ref or "!ref:" path gives did not lead to a loaded entry; false.
        bool FailRef(LoadContext& context, const char* text);

        bool mLinked = false;
        bool mLoaded = false;
        // Set while its Load runs: a "!ref:" ring back to it fails instead of recursing.
        bool mLoading = false;
        bool mWeak = false;
        // A failure of its load has been reported: a later load that fails the same way
        // (a cursor set chosen again, an on-demand getter asked again) tells nothing more.
        bool mTold = false;
        int mKind;
        Group* mGroup = nullptr;
        nstd::string mId;
        nstd::string mPath;
        // The manifest file that declared it and the line of its element, for the messages
        // about it.
        nstd::string mManifest;
        int mLine = 0;
        // The path as the manifest writes it, and the folder it is relative to (a SetDefaults
        // path; empty: the data root).
        nstd::string mGiven;
        nstd::string mScope;
    };

    class Group {
    public:
        Group(const nstd::string& name, ResourceManager* manager) : mName(name), mManager(manager) {}
        void LoadAll();
        void Unload();
        void LinkIds();
        void UnlinkIds();
        const nstd::string& GetName() const { return mName; }
        int GetCount() const { return mCount; }
        bool IsLoaded() const { return mLoaded; }
        BaseRes* At(size_t index) const { return mEntries[index].get(); }
        size_t Size() const { return mEntries.size(); }

    private:
        friend class ResourceManager;
        nstd::string mName;
        ResourceManager* mManager;
        int mCount = 0;
        bool mLoaded = false;
        std::vector<std::unique_ptr<BaseRes>> mEntries;
    };

    // A manifest element kind, found by the hash of its name in a table of 16 buckets.
    class Section {
    public:
        explicit Section(const char* name);
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;
        virtual ~Section();
        virtual bool Parse(ParseContext& context) = 0;
        const char* GetName() const { return mName; }
        uint32_t GetHash() const { return mHash; }

        static uint32_t Hash(const char* name);
        static Section* Find(const char* name);
        // The names of every kind, for a report of an element that is none of them.
        static std::vector<std::string> Names();

    private:
        static constexpr int kBuckets = 16;
        static Section*& Bucket(uint32_t hash);
        const char* mName;
        uint32_t mHash;
        Section* mNext = nullptr;
    };

    class BaseResFactory {
    public:
        virtual ~BaseResFactory() = default;
        virtual BaseRes* Create() = 0;
    };

    // Registers the manifest element "name" as the entry type T.
    template <class T>
    class ResFactory : public BaseResFactory, public Section {
    public:
        explicit ResFactory(const char* name) : Section(name) {}
        bool Parse(ParseContext& context) override { return ParseEntry(context, Create()); }
        BaseRes* Create() override { return new T(); }
    };

    // A font metric the manifest did not give.
    static constexpr int kNoMetric = -7777;

    // Builds the loaded object of particle-system entries; the particle code installs one.
    class PSystemMaker {
    public:
        virtual ~PSystemMaker() = default;
        // A definition read from the description file, which it opens once. error is set to
        // the text to record (followed by the entry's path) when the file is missing or does
        // not hold a description (the definition then holds the defaults for what was
        // missing); a file that is not XML leaves it empty, its reader having told it.
        virtual void* Build(const nstd::string& xmlPath, const nstd::string& imageId,
                            ResourceManager& manager, nstd::string& error) = 0;
        virtual void* Copy(void* definition, const nstd::string& imageId, ResourceManager& manager) = 0;
        virtual void Free(void* definition) = 0;
    };

    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    ~ResourceManager() override;

    // The one instance, or null before it is made and after it is gone.
    static ResourceManager* Get() { return sInstance; }
    // Kind numbers for kinds registered outside this file: 10, 11, ...
    static int NewKind();
    // The text, followed by the names of the packages that could not be opened, if any.
    static nstd::string WithRefusedPackages(const nstd::string& text);
    // " (resource <id> of <manifest>, line <L>)": what a message about an entry adds.
    static nstd::string Declaration(const BaseRes& entry);
    // Reports the failure a load of the entry recorded in the context, once for the entry:
    // a group loaded whole (a cursor set) and an on-demand getter go on without the entry.
    // A failure its reader has told already, or one without a text, is not reported.
    static void ReportLoadFailure(BaseRes& entry, const LoadContext& context);
    // A manifest or resource fault the game goes on after: logged and reported to the
    // application's content error road when there is an application.
    static void ReportContentError(const nstd::string& text);
    static void SetPSystemMaker(PSystemMaker* maker);
    static PSystemMaker* GetPSystemMaker();

    bool LoadManifest(const tesk::vfs::Path& path, ParseContext& context);
    Group* FindGroup(const nstd::string& name);
    int GetGroupSize(const nstd::string& name);
    void BeginGroupLoad(const nstd::string& name, LoadContext& context);
    bool LoadNextResource(LoadContext& context);
    bool LoadGroup(const nstd::string& name, LoadContext& context);
    void ReleaseGroup(const nstd::string& name);

    BaseRes* FindRes(const nstd::string& id, int kind);
    BaseRes* LoadRes(const nstd::string& id, int kind);
    BaseRes* GetLoadedRes(const nstd::string& id, int kind);
    // Loads one entry; false when it fails or is being loaded already further up.
    static bool LoadEntry(BaseRes* entry, LoadContext& context);
    // Loads an entry that another one refers to, in a context of its own: its failure is
    // reported as its own (once), and the entry that refers to it records it as told.
    static bool LoadReferred(BaseRes* entry, LoadContext& context);

    boost::intrusive_ptr<Image> GetImage(const nstd::string& id);
    boost::intrusive_ptr<Image> GetImageIfLoaded(const nstd::string& id);
    Font* GetFont(const nstd::string& id);
    Font* GetFontIfLoaded(const nstd::string& id);
    Font* GetLoadedFont(const nstd::string& id);
    StringTable* GetStringTable(const nstd::string& id);
    StringTable* GetLoadedStringTable(const nstd::string& id);
    nstd::string GetString(const nstd::string& tableId, const nstd::string& key);
    void* GetPSystem(const nstd::string& id);
    // Sound entries live with the sound code, which defines these three.
    boost::intrusive_ptr<tesk::sound::Sound> GetSound(const nstd::string& id);
    boost::intrusive_ptr<tesk::sound::Sound> GetSoundIfLoaded(const nstd::string& id);
    boost::intrusive_ptr<tesk::sound::Sound> GetLoadedSound(const nstd::string& id);

    // An image of this id, else a font, else a sound, each loaded on demand.
    boost::any get(const nstd::string& id) override;
    bool declares(const nstd::string& id) override;

    // Group and entry loads run on the loading thread and the main thread at once.
    std::recursive_mutex& Mutex() { return mMutex; }

private:
    friend class BaseRes;
    friend class Group;
    friend class SetDefaultsSection;

    static bool ParseEntry(ParseContext& context, BaseRes* entry);
    Group* FindOrCreateGroup(const nstd::string& name);
    void Link(BaseRes* entry);
    void Unlink(BaseRes* entry);
    void Forget(BaseRes* entry);

    bool ReadManifestFile(const tesk::vfs::Path& path, ParseContext& context);
    bool ReadManifest(ParseContext& context);
    bool ReadGroup(ParseContext& context);
    bool ReadInclude(ParseContext& context);
    bool ExpectEndTag(ParseContext& context, const char* parent);
    // Tells the element just read (a start tag) as not read in parent, once, and passes over
    // it and what it holds; false when the file ends or fails inside it.
    bool PassOverElement(ParseContext& context, const char* parent, const std::vector<std::string>& candidates);
    // Looks up the paths recorded while the outermost manifest was read.
    void ResolvePaths(const tesk::NameUses& names);
    // Whether an entry of any group (a weak one too) has the id.
    bool Declares(const std::string& id) const;
    // Whether an entry of any group (a weak one too) has the id and is an image or a reference.
    bool DeclaresImage(const std::string& id) const;

    static ResourceManager* sInstance;
    std::recursive_mutex mMutex;
    std::map<std::string, std::unique_ptr<Group>> mGroups;
    // Entries by id; the last of each list was linked most recently and is found first.
    std::map<std::string, std::vector<BaseRes*>> mIds;
    // Manifests being read, outermost first: an include of one of them is a cycle.
    std::vector<nstd::string> mOpenManifests;
};

} // namespace Fendle
