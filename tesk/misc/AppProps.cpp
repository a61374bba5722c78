// tesk::AppProps: the properties file with its includes, the command-line switches,
// localisation and the developer toggles.
#include "tesk/misc/AppProps.h"

#include <memory>
#include <vector>

#include "tesk/core/AsciiCase.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/KbdBinds.h"

namespace tesk {

namespace {

// Content files are read, package entries allowed.
constexpr uint32_t kContentRead = vfs::kOpenRead | vfs::kOpenPakEntries;
// The language key "Localized." + language is built in a buffer of 128 characters.
constexpr size_t kMaxLanguageLength = 128 - sizeof("Localized.");
// The logical screen the overlay box is placed on, and the gap it keeps to its edges.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kOverlayMargin = 4;

AppProps* gAppProps = nullptr;
bool gMouseAllowed = true;

// The properties files being read, outermost first. An include of one of them would
// never end, so it is refused.
std::vector<vfs::Path>& OpenFiles()
{
    static std::vector<vfs::Path> files;
    return files;
}

bool IsOpenAlready(const vfs::Path& path)
{
    for (const vfs::Path& open : OpenFiles()) {
        if (PathEquals(open.c_str(), path.c_str()))
            return true;
    }
    return false;
}

// One properties file being read: on the chain of open files for its lifetime.
class PropsFile {
public:
    PropsFile(std::shared_ptr<std::istream> stream, const vfs::Path& path)
        : mStream(std::move(stream)), mArchive(*mStream, path), mPath(path)
    {
        // A file that does not read has been told by the archive.
        OpenFiles().push_back(path);
    }
    ~PropsFile() { OpenFiles().pop_back(); }
    PropsFile(const PropsFile&) = delete;
    PropsFile& operator=(const PropsFile&) = delete;

    VFS::LoaderXml& Archive() { return mArchive; }

    // Whether the file holds an element to read. One that does not parse has been told by
    // the archive; one without any element (white space, a comment) is told here.
    bool HoldsElement()
    {
        if (mArchive.HasError())
            return false;
        const bool element = mArchive.enterNextSection();
        mArchive.leaveSection();
        mArchive.resetSection();
        if (!element)
            ReportContentError(ContentErrorIn(mPath.c_str(), "the properties file holds no element").c_str());
        return element;
    }

private:
    std::shared_ptr<std::istream> mStream;
    VFS::LoaderXml mArchive;
    vfs::Path mPath;
};

// The file named by the element's "path", relative to the folder of the file being read;
// null when there is none, it cannot be opened, or it is already being read.
std::unique_ptr<PropsFile> OpenInclude(VFS::IOArchive& archive)
{
    // The include is looked up here and told as a name that names nothing when it is missing:
    // the properties are read before the engine's lookups are defined.
    nstd::string name;
    if (!VFS::EnterAttribOf(archive, "path", tesk::names::kFile) || !VFS::SerializeValue(archive.values(), name) ||
        name.empty())
        return nullptr;
    vfs::Path path;
    std::shared_ptr<std::istream> stream;
    if (vfs::ContainedJoin(archive.Folder(), name, path)) {
        if (IsOpenAlready(path)) {
            ReportContentError(ContentErrorIn(OpenFiles().back().c_str(),
                                              "the properties include " + ReportedPath(name.c_str()) +
                                                  " is a file being read already; it is not read again")
                                   .c_str());
            return nullptr;
        }
        stream = vfs::Open(path, kContentRead);
    }
    // A missing include is skipped, and its author told (the more so when it is marked "mustbe").
    if (stream == nullptr) {
        const bool mustBe = VFS::EnterAttribOf(archive, "mustbe", kNumber);
        ReportNamesNothing(OpenFiles().empty() ? archive.Folder().c_str() : OpenFiles().back().c_str(), archive.Line(),
                           "properties include", name.c_str(),
                           mustBe ? "beside it (marked \"mustbe\"); it is skipped" : "beside it; it is skipped");
        return nullptr;
    }
    return std::make_unique<PropsFile>(std::move(stream), path);
}

void LoadIncludedProps(AppProps& props, VFS::IOArchive& included)
{
    if (included.enterNextSection()) {
        if (included.isTag("App.Properties"))
            props.LoadSection(included);
        else if (included.isTag("Props"))
            props.AnyProperties::Load(included);
    }
    included.leaveSection();
}

void LoadIncludedBindings(VFS::IOArchive& included)
{
    if (included.enterNextSection() && included.isTag("Bindings"))
        LoadKeyBindings(included);
    included.leaveSection();
}

void LoadLocalize(AppProps& props, VFS::IOArchive& archive)
{
    nstd::string language;
    // A language from the command line is already stored and wins.
    if (props.Find("Localize") == nullptr && VFS::ReadNameAttr(archive, "id", kText, language))
        props["Localize"] = language;
    props.ApplyLocalization();
}

void LoadSectionChild(AppProps& props, VFS::IOArchive& archive)
{
    std::unique_ptr<PropsFile> included = OpenInclude(archive);
    if (included && !included->HoldsElement())
        included.reset();
    if (archive.isTag("Props")) {
        if (included)
            LoadIncludedProps(props, included->Archive());
        props.AnyProperties::Load(archive);
    } else if (archive.isTag("Bindings")) {
        if (included)
            LoadIncludedBindings(included->Archive());
        LoadKeyBindings(archive);
    } else if (archive.isTag("Localize")) {
        LoadLocalize(props, archive);
    }
}

void LayOutOverlay()
{
    if (DebugOverlay().layout != nullptr)
        DebugOverlay().layout();
}

} // namespace

AppProps::AppProps()
{
    if (gAppProps == nullptr)
        gAppProps = this;
}

AppProps::~AppProps()
{
    if (gAppProps == this)
        gAppProps = nullptr;
}

AppProps* AppProps::Instance()
{
    return gAppProps;
}

void AppProps::Load(VFS::IOArchive& archive)
{
    mRootRead = archive.enterSection("App.Properties");
    if (mRootRead)
        LoadSection(archive);
    archive.leaveSection();
    // A root start tag taken by markup read past was told with that markup.
    const auto* xml = dynamic_cast<const VFS::LoaderXml*>(&archive);
    mRootTold = !mRootRead && xml != nullptr && xml->Told();
}

void AppProps::LoadSection(VFS::IOArchive& archive)
{
    // Every enterNextSection, found or not, is matched by one leaveSection.
    while (archive.enterNextSection()) {
        LoadSectionChild(*this, archive);
        archive.leaveSection();
    }
    archive.leaveSection();
    if (const bool* developer = GetIf<bool>("DeveloperMode"))
        gDeveloperMode = *developer ? 1 : 0;
    if (const int* mode = GetIf<int>("DrawFpsMode"))
        DebugOverlay().mode = *mode;
}

bool AppProps::Init(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (StartsWithNoCase(argv[i], "-l10n:")) {
            (*this)["Localize"] = nstd::string(argv[i] + sizeof("-l10n:") - 1);
            break;
        }
    }
    bool loaded = false;
    for (const char* name : {"!properties.xml", "properties.xml"}) {
        mRootRead = false;
        if (!LoadProps(*this, name))
            continue;
        // A file that parses but holds no root of properties gives the game none.
        loaded = mRootRead;
        vfs::Path path;
        if (!loaded && !mRootTold && vfs::ContainedJoin(vfs::Path("properties"), name, path))
            ReportContentError(ContentErrorIn(path.c_str(), "the properties file holds no App.Properties element").c_str());
        break;
    }
    if (!loaded)
        TESK_LOG << "Content error: properties/properties.xml is missing or damaged\n";
    for (int i = 1; i < argc; ++i) {
        if (StartsWithNoCase(argv[i], "-nosound"))
            (*this)["NoSoundNeeded"] = true;
        if (StartsWithNoCase(argv[i], "-nomouse"))
            (*this)["NoMouseNeeded"] = true;
    }
    gMouseAllowed = !GetBool("NoMouseNeeded", false);
    return loaded;
}

void AppProps::ApplyLocalization()
{
    const nstd::string language = GetString("Localize", nstd::string());
    // "auto" asks the system for its language, and this system names none.
    if (language.empty() || language == "auto")
        return;
    if (language.size() > kMaxLanguageLength) {
        TESK_LOG << "Content error: language name longer than " << kMaxLanguageLength << " characters\n";
        return;
    }
    const tesk::vector<nstd::string>* folders = GetTexts(("Localized." + language).c_str());
    if (folders == nullptr)
        folders = GetTexts("Localized.en");
    if (folders == nullptr)
        return;
    for (const nstd::string& folder : *folders) {
        vfs::Path path;
        if (vfs::ContainedJoin(vfs::Path("localized"), folder, path))
            vfs::AddOverlayRoot(path);
        else
            TESK_LOG << "Content error: localised folder \"" << folder << "\" refused\n";
    }
}

bool LoadProps(Ovek::AnyProperties& properties, const char* fileName)
{
    vfs::Path path;
    if (!vfs::ContainedJoin(vfs::Path("properties"), fileName, path))
        return false;
    std::shared_ptr<std::istream> stream = vfs::Open(path, kContentRead);
    if (stream == nullptr)
        return false;
    PropsFile file(std::move(stream), path);
    // A document the parser refused, or one without an element, holds nothing: the file
    // counts as missing.
    if (!file.HoldsElement())
        return false;
    properties.Load(file.Archive());
    return true;
}

Ovek::Color GetAppPropColor(const char* key, const Ovek::Color& defaultColor)
{
    const AppProps* props = AppProps::Instance();
    const Fendle::TRect<int>* rect = props != nullptr ? props->GetIf<Fendle::TRect<int>>(key) : nullptr;
    if (rect == nullptr)
        return defaultColor;
    return Ovek::Color(rect->mX, rect->mY, rect->mWidth, rect->mHeight);
}

DebugOverlayState& DebugOverlay()
{
    static DebugOverlayState state;
    return state;
}

void ToggleDeveloperMode()
{
    gDeveloperMode = gDeveloperMode != 0 ? 0 : 1;
    if (gDeveloperMode != 0 && DebugOverlay().mode == 0) {
        DebugOverlay().mode = 1;
        LayOutOverlay();
    }
}

void CycleDrawFpsMode()
{
    int& mode = DebugOverlay().mode;
    mode = ((mode + 1) % 3 + 3) % 3;
    LayOutOverlay();
}

void MoveDebugOverlay()
{
    Fendle::TRect<int>& box = DebugOverlay().box;
    const bool left = box.mX < kScreenWidth / 2;
    const bool top = box.mY < kScreenHeight / 2;
    const int leftX = kOverlayMargin;
    const int rightX = kScreenWidth - kOverlayMargin - box.mWidth;
    const int topY = kOverlayMargin;
    const int bottomY = kScreenHeight - kOverlayMargin - box.mHeight;
    if (left && top) {
        box.mX = leftX;
        box.mY = bottomY;
    } else if (left) {
        box.mX = rightX;
        box.mY = topY;
    } else if (top) {
        box.mX = rightX;
        box.mY = bottomY;
    } else {
        box.mX = leftX;
        box.mY = topY;
    }
}

bool IsMouseAllowed()
{
    return gMouseAllowed;
}

} // namespace tesk
