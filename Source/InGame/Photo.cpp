// The location's photo: flash, capture, files, the picture on screen and its flight.
#include "InGame/Photo.h"

#include <algorithm>
#include <cstdio>

#include "Events/ContentError.h"
#include "Events/GameEventRecords.h"
#include "Events/GameHost.h"
#include "Events/Screen.h"
#include "Game/Diary/PhotoSettings.h"
#include "Game/VisualMode/OrbMode.h"
#include "Profile/LocationRecord.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Generator.h"
#include "tesk/core/PathInfo.h"
#include "tesk/core/SafeSave.h"
#include "tesk/render/Render.h"
#include "tesk/render/Transform2D.h"

namespace {

// Captures start black and opaque.
constexpr uint32_t kClearColor = 0xFF000000u;

// Turns the virtual path into a host path first, because PathInfo looks at the host's file system.
bool FileExists(const tesk::vfs::Path& path) { return tesk::PathInfo(tesk::ToHostPath(path.c_str()).c_str()).IsFile(); }

// A picture the renderer draws into, with its pixels read back afterwards.
boost::intrusive_ptr<Fendle::MemoryImage> NewPicture(int width, int height)
{
    // May return null; Capture tests for that before it draws.
    boost::intrusive_ptr<Fendle::MemoryImage> image =
        Fendle::MemoryImage::Create(width, height, Fendle::Image::PFxRGBA);
    if (image)
        image->SetFlags(0);
    return image;
}

// Written beside the old file and renamed over it, so a crash or a failed write never
// leaves a broken photo.
tesk::SaveResult SavePictureSafely(const tesk::vfs::Path& folder, const nstd::string& name, Fendle::MemoryImage& picture)
{
    // The folder has to exist before the save writes into it.
    tesk::CreateFolders(folder.Text());
    return tesk::SaveFileSafely(tesk::vfs::Path(folder / name).Text(), [&picture](const std::string& host) {
        return tesk::SavePNG(nstd::string(host.c_str()), &picture);
    });
}

} // namespace

Photo::Photo()
{
    // Held by value: the widget tree's pointers must never free it.
    intrusive_ptr_add_ref(&mResident);
}

Photo::~Photo()
{
    // The widget tree may still hold a pointer to this member, so it is taken out before the
    // member goes.
    if (mResident.mParent)
        mResident.mParent->RemoveWidget(&mResident);
}

// A number counts as used only with both of its files. With 1 and 3 complete and 2 lacking its
// thumbnail, the next capture takes 2 and writes both files anew.
void Photo::Load(PhotoSettings* settings, const nstd::string& locationName)
{
    mSettings = settings;
    mUsedNumbers.clear();
    if (mSettings && !mSettings->PhotoFolder().empty()) {
        for (int n = 1; n <= mSettings->MaxPhotos(); ++n) {
            const nstd::string name = PhotoSettings::MakeFileName(n);
            if (FileExists(tesk::vfs::Path(mSettings->ThumbsFolder() / name)) &&
                FileExists(tesk::vfs::Path(mSettings->PhotoFolder() / name)))
                mUsedNumbers.insert(n);
        }
    }
    if (const LocationState* record = LocationRecord(locationName))
        mTakenIds = record->Photos;
    mResident.SetPhoto(this);
}

void Photo::StartCapture(Ovek::SGxNode* sceneRoot, OrbMode* orbMode)
{
    if (!sceneRoot)
        return;
    // The reference taken here keeps the scene alive through the flash, until Capture takes it
    // over.
    mScene = sceneRoot;
    mOrbMode = orbMode;
    mPrepared = false;
    mPhaseTime = 0.0f;
    mState = kFlashIn;
}

void Photo::StartFromFile(const nstd::string& id)
{
    tesk::vfs::Path path;
    // An id that would lead out of the prepared folder is reported and starts nothing.
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(kPreparedFolder), id, path)) {
        ReportContentError("Photo \"" + id + "\": the path leaves the photos' folder");
        return;
    }
    boost::intrusive_ptr<Fendle::Image> picture = Fendle::Image::GetImage(path.Text());
    if (!picture) {
        ReportContentError("Photo \"" + id + "\": the picture does not load");
        return;
    }
    mPreparedPicture = picture;
    // Without a scene, CaptureSequence still raises its hide and show events but skips Capture.
    mScene.reset();
    mOrbMode = nullptr;
    // Noted only after the picture has loaded, so a failed one does not count as taken. HasPhoto
    // answers true from here on, before the flash is over.
    mTakenIds.push_back(id);
    mPrepared = true;
    mPhaseTime = 0.0f;
    mState = kFlashIn;
}

void Photo::Update(float seconds)
{
    // The two flash phases and the flight run on time; kOnScreen has no case, so the picture lies
    // there until Finish is called. The clamps keep the time within the phase, which keeps the
    // fractions in Draw between 0 and 1.
    switch (mState) {
    case kFlashIn:
        mPhaseTime = std::clamp(mPhaseTime + seconds, 0.0f, kFlashInTime);
        if (mPhaseTime >= kFlashInTime) {
            mPhaseTime = 0.0f;
            // The picture is taken at the white peak: kFlashOut with a phase time of 0 draws the
            // flash at alpha 255, so the next frame is fully white.
            mState = kFlashOut;
            CaptureSequence();
        }
        break;
    case kFlashOut:
        mPhaseTime = std::clamp(mPhaseTime + seconds, 0.0f, kFlashOutTime);
        if (mPhaseTime >= kFlashOutTime) {
            mPhaseTime = 0.0f;
            mState = kOnScreen;
        }
        break;
    case kFlight:
        mPhaseTime = std::clamp(mPhaseTime + seconds, 0.0f, kFlightTime);
        if (mPhaseTime >= kFlightTime) {
            mPhaseTime = 0.0f;
            mState = kIdle;
        }
        break;
    default:
        break;
    }
}

void Photo::Finish()
{
    // The click catcher calls this for any release, so clicks during the flash or the flight end
    // here without effect.
    if (mState != kOnScreen)
        return;
    mState = kFlight;
    GameEvent_setPhoto record;
    record.done = true;
    // Raised as the flight starts, not when it ends, for captured and prepared pictures alike.
    Ovek::Generator<GameEvent_setPhoto>::Raise(record);
}

bool Photo::HasPhoto(const nstd::string& id) const
{
    return std::find(mTakenIds.begin(), mTakenIds.end(), id) != mTakenIds.end();
}

void Photo::Save(const nstd::string& locationName)
{
    if (LocationState* record = LocationRecord(locationName))
        record->Photos = mTakenIds;
    if (!mUnsaved.empty())
        WriteUnsaved();
}

// ---- Capture ----

// Objects that hide from photos leave the scene, and the dark level's front picture goes,
// while the picture is taken.
void Photo::CaptureSequence()
{
    if (mOrbMode)
        mOrbMode->ShowFrontImage(false);
    GameEvent_OnPhoto hide;
    hide.on = false;
    Ovek::Generator<GameEvent_OnPhoto>::Raise(hide);
    if (mScene)
        Capture();
    // Comes after Capture however that returned, so what the first event hid is shown again even
    // when no picture could be made.
    GameEvent_OnPhoto show;
    show.on = true;
    Ovek::Generator<GameEvent_OnPhoto>::Raise(show);
    if (mOrbMode)
        mOrbMode->ShowFrontImage(true);
}

tesk::Render* Photo::CurrentRender() const
{
    // A renderer given through SetRender wins over the application's.
    if (mRender)
        return mRender;
    GameHost* app = GetGameHost();
    return app ? app->Render() : nullptr;
}

void Photo::Capture()
{
    // Moved into a local, so the scene's reference is dropped on every way out of this method.
    boost::intrusive_ptr<Ovek::SGxNode> scene = std::move(mScene);
    mScene.reset();
    boost::intrusive_ptr<Fendle::MemoryImage> picture = NewPicture(kPictureWidth, kPictureHeight);
    if (!picture)
        return;
    const Ovek::Color tint = mSettings ? mSettings->color : Ovek::kOpaqueWhite;
    tesk::Render* render = CurrentRender();
    if (render && render->BeginFrame(picture.get(), kClearColor)) {
        // The scene is laid out in screen units; the scale fits the whole screen into the 512 by
        // 384 picture.
        render->PushTransform(Transform2D::FromScale(
            Vector3(0, 0, 0), TVector2<float>(float(kPictureWidth) / kScreenWidth, float(kPictureHeight) / kScreenHeight)));
        Ovek::DrawSortVisitor visitor;
        visitor.begin(0.0f, Ovek::SGxContext(Fendle::TRect<int>(0, 0, kScreenWidth, kScreenHeight), nullptr, Vector3(),
                                             tint));
        scene->accept(visitor);
        visitor.sort();
        visitor.draw(*render);
        visitor.reset();
        render->PopTransform();
        render->EndFrame(nullptr);
        picture->NotifyChanged();
    } else if (render) {
        render->EndFrame(nullptr);
    }
    // Kept for Draw, which shows this picture on screen and in flight.
    mCaptured = picture;
    const int number = TakeNumber();
    boost::intrusive_ptr<Fendle::MemoryImage> thumbnail = NewPicture(kThumbWidth, kThumbHeight);
    if (!thumbnail)
        return;
    if (render && render->BeginFrame(thumbnail.get(), kClearColor)) {
        {
            // The inner block ends the Graphics object before EndFrame closes the frame it draws
            // into.
            Fendle::Graphics graphics(render);
            graphics.SetColor(tint);
            // Works from the thumbnail's middle, (111, 84). The factors are 222 / 512, about
            // 0.434, and 168 / 384, 0.4375, so the two axes shrink by slightly different amounts.
            const Transform2D transform = Transform2D::FromScale(
                Vector3(float(kThumbWidth) / 2.0f, float(kThumbHeight) / 2.0f, 0),
                TVector2<float>(float(kThumbWidth) / kPictureWidth, float(kThumbHeight) / kPictureHeight));
            graphics.DrawImageTransformed(picture.get(), transform,
                                          Fendle::TRect<int>(0, 0, kPictureWidth, kPictureHeight), true);
        }
        render->EndFrame(nullptr);
        thumbnail->NotifyChanged();
    } else if (render) {
        render->EndFrame(nullptr);
    }
    WriteFiles(number, *thumbnail);
}

// The smallest free number; once every number is used the set starts again, so the
// oldest files are overwritten in turn.
int Photo::TakeNumber()
{
    // Without settings there is one number. With a maximum of 3 and only 1 used, the calls give 2,
    // then 3, which fills and clears the set, then 1 again.
    const int maximum = mSettings ? mSettings->MaxPhotos() : 1;
    for (int n = 1; n <= maximum; ++n) {
        if (mUsedNumbers.count(n))
            continue;
        mUsedNumbers.insert(n);
        if (int(mUsedNumbers.size()) >= maximum)
            mUsedNumbers.clear();
        return n;
    }
    // Reached when Load found every number on disk, or when the maximum is below 1. The 1 stays
    // marked, so the next call goes on with 2.
    mUsedNumbers.clear();
    mUsedNumbers.insert(1);
    return 1;
}

void Photo::WriteFiles(int number, Fendle::MemoryImage& thumbnail)
{
    if (!mSettings || mSettings->PhotoFolder().empty() || !mCaptured)
        return;
    mUnsaved.erase(std::remove_if(mUnsaved.begin(), mUnsaved.end(),
                                  [number](const Unsaved& unsaved) { return unsaved.number == number; }),
                   mUnsaved.end());
    // The entry holds its own references, so both pictures outlive Capture's locals and a later
    // capture that replaces mCaptured.
    mUnsaved.push_back(Unsaved{number, mCaptured, &thumbnail});
    WriteUnsaved();
}

// Oldest first; the picture before its thumbnail, which tells the album that both are
// there. The first failure is told to the player and leaves the rest for the next try.
void Photo::WriteUnsaved()
{
    if (!mSettings || mSettings->PhotoFolder().empty())
        return;
    while (!mUnsaved.empty()) {
        // A reference into the list, so the entry is erased only after its last use.
        const Unsaved& unsaved = mUnsaved.front();
        const nstd::string name = PhotoSettings::MakeFileName(unsaved.number);
        // If only the thumbnail fails, the entry stays and the next try writes both files again.
        tesk::SaveResult result = SavePictureSafely(mSettings->PhotoFolder(), name, *unsaved.picture);
        if (result.Saved())
            result = SavePictureSafely(mSettings->ThumbsFolder(), name, *unsaved.thumbnail);
        // Told of successes as well as failures, before a failure ends the loop.
        NotePhotoSave(result);
        if (!result.Saved())
            return;
        mUnsaved.erase(mUnsaved.begin());
    }
}

// ---- Drawing ----

void Photo::Draw(Fendle::Graphics& graphics)
{
    // Halfway through either flash phase the alpha is 127: 0.05 of 0.1 seconds in, 0.15 of 0.3
    // seconds out.
    if (mState == kFlashIn || mState == kFlashOut) {
        const float alpha = mState == kFlashIn ? mPhaseTime / kFlashInTime * 255.0f
                                               : 255.0f - mPhaseTime / kFlashOutTime * 255.0f;
        graphics.SetColor(Ovek::Color(255, 255, 255, int(alpha)));
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
        return;
    }
    if ((mState != kOnScreen && mState != kFlight) || !mSettings)
        return;
    // 0 while the picture lies on the screen, then up to 1 over the flight.
    const float t = mState == kFlight ? mPhaseTime / kFlightTime : 0.0f;
    // mCaptured may still hold an earlier capture, so the prepared picture is asked for first.
    if (mPrepared && mPreparedPicture)
        mSettings->DrawEffect(graphics, mPreparedPicture.get(), PhotoSettings::kPrepared, t);
    else if (mCaptured)
        mSettings->DrawEffect(graphics, mCaptured.get(), PhotoSettings::kCaptured, t);
}
