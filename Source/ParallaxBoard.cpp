// The cut-scene screen: its file, scene, skip object, music, fades and end.
#include "ParallaxBoard.h"

#include <algorithm>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Profile/ProfileManager.h"
#include "Settings/NameLookups.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPointTestVisitor.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Path.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/Music.h"

namespace {

constexpr const char* kTextFont = "FONT_TASK_LIST";
constexpr const char* kSkipObjectProperty = "ParalaxClickToSkipObj";
// Without "Anima.PlayTime" a cut-scene plays this long.
constexpr float kDefaultPlayTime = 2.0f;
constexpr float kMusicStopOthersSeconds = 1.8f;
// Cut-scenes name their music in this folder.
constexpr const char* kMusicFolder = "music";
constexpr float kMusicFadeInSeconds = 1.5f;
constexpr float kMusicStopSeconds = 0.1f;
// The middle of the screen: text lines and the skip object are placed from here.
constexpr int kCentreX = 512;
constexpr int kCentreY = 384;

bool PropertyIsTrue(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && props->GetBool(key, false);
}

StringTable* CutSceneStrings()
{
    Fendle::ResourceManager* manager = Fendle::ResourceManager::Get();
    return manager != nullptr ? manager->GetStringTable(ParallaxBoard::kStrings) : nullptr;
}

// The scene file, or none; one that is not there has been told as a name that names nothing,
// one that holds no scene is told by its reader.
Ovek::SGxNodePtr LoadSceneFile(const nstd::string& path)
{
    Ovek::SGxNodePtr scene;
    tesk::vfs::Path file;
    if (!path.empty() && tesk::vfs::ContainedJoin(tesk::vfs::Path(), path, file))
        Ovek::LoadSGxFile(scene, file, Fendle::ResourceManager::Get());
    return scene;
}

void FillTexts(Ovek::SGxNode& scene, StringTable* table)
{
    if (table == nullptr)
        return;
    SGxTextSTVisitor texts(table, "ParalaxBoard");
    scene.accept(texts);
}

} // namespace

ParallaxBoard::ParallaxBoard(const nstd::string& name, bool autoNext, float timeToSkip)
    : mName(name), mAutoNext(autoNext), mTimeToSkip(timeToSkip), mFontId(kTextFont)
{
    if (tesk::gDeveloperMode != 0 && PropertyIsTrue("DontUseTimeToSkipParallax"))
        mTimeToSkip = 0;
    mSceneRoot = new Ovek::SGxVecGroup;
    mBrightness = new Ovek::SGxVisibility(1.0f, mSceneRoot.get());
    // A cut-scene that cannot be read is told and skipped: what follows it comes at once
    // instead of a dark screen.
    if (!LoadFile()) {
        TESK_LOG << "Cut-scene " << mName << " cannot be read; it is skipped\n";
        mSkipped = true;
    }
    LoadSkipObject();
    StartFadeIn();
}

ParallaxBoard::~ParallaxBoard()
{
    if (mMusic)
        mMusic->Stop(kMusicStopSeconds);
}

// "pxs/<name>.xml": the "Scene" section with its music, skip delay, fades and "String"s.
// False when the file, or the scene it names, cannot be read.
bool ParallaxBoard::LoadFile()
{
    tesk::vfs::Path path;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(kFolder), mName + ".xml", path)) {
        ReportContentError(nstd::string("The cut-scene name \"") + mName + "\" is not a file name");
        return false;
    }
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream) {
        // One named where it is played from was told there.
        if (!story_names::FileToldMissing(path.c_str()))
            ReportContentErrorIn(path.c_str(), "the cut-scene is missing");
        return false;
    }
    // The names the cut-scene gives are looked up once it is read.
    tesk::NameUses names;
    tesk::CollectNames collect(names);
    VFS::LoaderXml ar(*stream, path);
    // A file that does not parse has been reported by the reader.
    if (ar.HasError())
        return false;
    StringTable* table = CutSceneStrings();
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    Fendle::Font* font = resources != nullptr ? resources->GetFontIfLoaded(mFontId) : nullptr;
    nstd::string scene;
    nstd::string music;
    // Every section entered, found or not, is matched by one leave.
    const bool entered = ar.enterSection("Scene");
    if (!entered && !ar.Told())
        ReportContentErrorIn(path.c_str(), "the cut-scene holds no Scene element");
    if (entered) {
        VFS::ReadNameAttr(ar, "scene", tesk::names::kFile, scene);
        VFS::ReadNameAttr(ar, "music", tesk::names::kMusic, music, kMusicFolder);
        VFS::TryReadFloatAttr(ar, "time_to_skip", mTimeToSkip);
        VFS::TryReadFloatAttr(ar, "fade_in", mFade.fadeIn);
        VFS::TryReadFloatAttr(ar, "fade_out", mFade.fadeOut);
        while (ar.enterSection("String")) {
            ParallaxTextLine line;
            VFS::ReadNameAttr(ar, "id", tesk::names::kStringId, line.text, kStrings);
            VFS::TryReadFloatAttr(ar, "fade_in_time", line.fadeInTime);
            VFS::TryReadFloatAttr(ar, "fade_out_time", line.fadeOutTime);
            line.fadeOutTime = std::max(line.fadeOutTime, line.fadeInTime);
            Fendle::TPoint<int> offset(0, 0);
            VFS::TryReadPointAttr(ar, "pos", offset);
            line.x = kCentreX + offset.x;
            line.y = kCentreY + offset.y;
            if (table != nullptr)
                line.text = table->GetString(line.text);
            if (font != nullptr) {
                line.x -= font->StringWidth(line.text) / 2;
                line.y -= font->mAscent;
            }
            mTextLines.push_back(line);
            ar.leaveSection();
        }
        // The "String" not found.
        ar.leaveSection();
    }
    ar.leaveSection();
    tesk::NameResolver().Resolve(names);
    if (!music.empty())
        mMusic = tesk::sound::Music::Get(nstd::string(kMusicFolder) + "/" + music);
    return LoadScene(scene);
}

bool ParallaxBoard::LoadScene(const nstd::string& path)
{
    if (path.empty())
        return true;
    Ovek::SGxNodePtr scene = LoadSceneFile(path);
    if (!scene)
        return false;
    FillTexts(*scene, CutSceneStrings());
    mSceneRoot->addChild(scene.get());
    Ovek::SGxFindVisitorT<Ovek::SGxUserProps> finder;
    scene->accept(finder);
    if (Ovek::SGxUserProps* props = finder.result())
        mPlayTime = props->properties().GetFloat("Anima.PlayTime", kDefaultPlayTime);
    return true;
}

// The scene named by "ParalaxClickToSkipObj", centred on the screen and hidden until the
// skip delay has run.
void ParallaxBoard::LoadSkipObject()
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    const nstd::string path = props != nullptr ? props->GetString(kSkipObjectProperty, nstd::string()) : nstd::string();
    Ovek::SGxNodePtr scene = path.empty() ? Ovek::SGxNodePtr() : LoadSceneTelling(tesk::vfs::Path(path), "skip object");
    if (!scene)
        return;
    FillTexts(*scene, CutSceneStrings());
    Ovek::SGxNodePtr placed(new Ovek::SGxPosition(Vector3(kCentreX, kCentreY, 0), scene.get()));
    mSkipObject = new Ovek::SGxVisibility(0.0f, placed.get());
    mSceneRoot->addChild(mSkipObject.get());
}

// A fade-in that starts while a fade-out runs begins from the brightness reached.
void ParallaxBoard::StartFadeIn()
{
    if (mFade.state == 1)
        return;
    const float progress = mFade.state == -1 && mFade.fadeOut > 0 ? mFade.time / mFade.fadeOut : 0.0f;
    mFade.time = mFade.fadeIn * progress;
    mFade.state = 1;
}

// A fade-out that starts during the fade-in begins from the matching brightness.
void ParallaxBoard::StartFadeOut()
{
    const float progress = mFade.state == 1 && mFade.fadeIn > 0 ? mFade.time / mFade.fadeIn : 0.0f;
    mFade.state = -1;
    mFade.time = (1.0f - progress) * mFade.fadeOut;
}

int ParallaxBoard::Alpha() const
{
    float brightness = 1.0f;
    if (mFade.fadeIn > 0 && mFade.fadeOut > 0)
        brightness = mFade.state == 1 ? mFade.time / mFade.fadeIn : 1.0f - mFade.time / mFade.fadeOut;
    return std::clamp(static_cast<int>(brightness * 255), 0, 255);
}

bool ParallaxBoard::HasScene() const
{
    // The root holds the scene first when it loaded, and the skip object last.
    return mSceneRoot->children().size() > (mSkipObject ? 1u : 0u);
}

bool ParallaxBoard::IsSkipShown() const
{
    return mSkipObject && mSkipObject->alpha() > 0;
}

void ParallaxBoard::AddedToManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    if (GameHost* app = GetGameHost())
        app->NoteParallaxPlayed(mName);
    tesk::sound::Music::StopAll(kMusicStopOthersSeconds);
    if (mMusic)
        mMusic->Play(kMusicFadeInSeconds, false);
}

void ParallaxBoard::UpdateF(float hundredths)
{
    // Going on to what follows releases this screen; it lives until the update returns.
    const boost::intrusive_ptr<ParallaxBoard> keep(this);
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    if (IsPaused())
        return;
    const float dt = hundredths * 0.01f;
    if (mFade.state == 1)
        mFade.time = std::clamp(mFade.time + dt, 0.0f, mFade.fadeIn);
    else if (mFade.state == -1)
        mFade.time = std::clamp(mFade.time + dt, 0.0f, mFade.fadeOut);
    mElapsed = std::clamp(mElapsed + dt, 0.0f, mPlayTime);
    if (mFade.fadeOut >= mPlayTime - mElapsed && mFade.state != -1)
        StartFadeOut();
    if (mTimeToSkip >= 0)
        mSkipTimer = std::max(0.0f, mSkipTimer + dt);
    ShowSkipObject();
    mPlaying = !mSkipped && mElapsed < mPlayTime;
    // The list goes on once: the application takes this screen away as it does.
    if (!mPlaying && mMayEnd && mAutoNext && !mListAdvanced) {
        mListAdvanced = true;
        if (GameHost* app = GetGameHost()) {
            if (app->ListIndex() >= 0) {
                if (ProfileManager* profiles = GetProfileManager())
                    profiles->SetCurrentLocationIndex(app->ListIndex() + 1);
            }
            SaveProfiles();
            app->GoToNextLocation();
        }
    }
    MarkDirtySelf();
}

void ParallaxBoard::Draw(Fendle::Graphics& graphics)
{
    const int alpha = Alpha();
    if (mFade.state == 1 && alpha < 255) {
        if (mBackground) {
            graphics.DrawImage(mBackground.get(), 0, 0);
        } else {
            const Ovek::Color saved = graphics.ExchangeColor(Ovek::Color(0, 0, 0, 255));
            graphics.FillRect(0, 0, mWidth, mHeight);
            graphics.SetColor(saved);
        }
    }
    // The scene does not advance while paused.
    const float pending = updateTime();
    if (IsPaused())
        setUpdateTime(0);
    mBrightness->setAlpha(static_cast<float>(alpha) / 255.0f);
    drawScene(graphics, mBrightness.get());
    if (IsPaused())
        setUpdateTime(pending);
}

bool ParallaxBoard::CanSkipNow() const
{
    return !IsPaused() && mMayEnd && mTimeToSkip <= mSkipTimer;
}

void ParallaxBoard::ShowSkipObject()
{
    if (mSkipObject)
        mSkipObject->setAlpha(mMayEnd && mTimeToSkip <= mSkipTimer ? 1.0f : 0.0f);
}

void ParallaxBoard::MouseUp(int x, int y, int /*button*/, int /*clicks*/)
{
    if (!CanSkipNow())
        return;
    // A click that comes before the first update of the scene (the scene's first frame) hits
    // the skip object where it shows from now on.
    ShowSkipObject();
    if (mSkipObject) {
        Ovek::SGxPointTestVisitor hit(TVector2<float>(static_cast<float>(x), static_cast<float>(y)));
        mSkipObject->accept(hit);
        mSkipped = hit.resultId() > 0;
    } else {
        mSkipped = true;
    }
    if (!mSkipped)
        return;
    TESK_LOG << "Cut-scene " << mName << " skipped\n";
    GameHost* app = GetGameHost();
    if (app != nullptr && app->IsVideoGalleryOpen()) {
        tesk::sound::Music::StopAll(kMusicStopOthersSeconds);
        app->PlayMenuMusic(true);
    }
}

void ParallaxBoard::SetPaused(bool paused)
{
    Pauseable::SetPaused(paused);
    if (!mMusic)
        return;
    if (IsPaused())
        mMusic->Pause();
    else
        mMusic->Resume();
}

void ParallaxBoard::SetBackground(Fendle::MemoryImage* image)
{
    mBackground = image;
}
