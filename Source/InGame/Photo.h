// Photo: the photo of one location: the white flash, the picture of the level (or a
// prepared picture for a photo task) lying on the screen until a click sends it spinning
// into the album, the numbered files of the captured pictures and their thumbnails, and
// the prepared pictures already taken.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <set>

#include "InGame/Photo_Resident.h"
#include "Location/LocationPhoto.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

struct PhotoSettings;
class OrbMode;
namespace Fendle {
class Graphics;
class Image;
} // namespace Fendle
namespace tesk {
class Render;
}

class Photo : public LocationPhoto {
public:
    enum State : int { kIdle = 0, kFlashIn = 1, kFlashOut = 2, kOnScreen = 3, kFlight = 4 };
    static constexpr float kFlashInTime = 0.1f;
    static constexpr float kFlashOutTime = 0.3f;
    static constexpr float kFlightTime = 0.6f;
    static constexpr int kPictureWidth = 512, kPictureHeight = 384;
    static constexpr int kThumbWidth = 222, kThumbHeight = 168;
    static constexpr const char* kPreparedFolder = "locations/!Photo/photos";

    Photo();
    ~Photo() override;
    Photo(const Photo&) = delete;
    Photo& operator=(const Photo&) = delete;

    // The numbers whose photo and thumbnail are both on disk, and the prepared pictures
    // the location's record says were taken.
    void Load(PhotoSettings* settings, const nstd::string& locationName);
    // A capture of the scene (nothing without one).
    void StartCapture(Ovek::SGxNode* sceneRoot, OrbMode* orbMode) override;
    // A prepared picture; nothing when it does not load.
    void StartFromFile(const nstd::string& id) override;
    void Update(float seconds) override;
    void Draw(Fendle::Graphics& graphics) override;
    // The picture on screen starts its flight into the album.
    void Finish();
    bool HasPhoto(const nstd::string& id) const override;
    // Keeps the taken prepared pictures in the location's record, and tries again to
    // write the pictures whose files could not be written.
    void Save(const nstd::string& locationName) override;

    bool IsIdle() const override { return mState == kIdle; }
    int GetState() const { return mState; }
    Photo_Resident& GetResident() { return mResident; }
    const std::set<int>& UsedNumbers() const { return mUsedNumbers; }
    // Captured pictures whose files are not on disk yet.
    int UnsavedCount() const { return int(mUnsaved.size()); }
    const tesk::vector<nstd::string>& TakenIds() const { return mTakenIds; }
    Fendle::MemoryImage* CapturedPicture() const { return mCaptured.get(); }
    // The renderer that draws the captures; the application's when none is set.
    void SetRender(tesk::Render* render) { mRender = render; }

private:
    void CaptureSequence();
    void Capture();
    int TakeNumber();
    void WriteFiles(int number, Fendle::MemoryImage& thumbnail);
    void WriteUnsaved();
    tesk::Render* CurrentRender() const;

    std::set<int> mUsedNumbers;
    int mState = kIdle;
    float mPhaseTime = 0.0f;
    PhotoSettings* mSettings = nullptr;  // not owned
    boost::intrusive_ptr<Fendle::MemoryImage> mCaptured;
    boost::intrusive_ptr<Ovek::SGxNode> mScene;  // the level's scene root until the capture
    OrbMode* mOrbMode = nullptr;      // not owned
    bool mPrepared = false;
    tesk::vector<nstd::string> mTakenIds;
    boost::intrusive_ptr<Fendle::Image> mPreparedPicture;
    Photo_Resident mResident;
    tesk::Render* mRender = nullptr;  // not owned
    // A capture whose picture or thumbnail could not be written: kept, oldest first, until
    // the next photo or save writes it (one per number; a newer photo of the number wins).
    struct Unsaved {
        int number = 0;
        boost::intrusive_ptr<Fendle::MemoryImage> picture;
        boost::intrusive_ptr<Fendle::MemoryImage> thumbnail;
    };
    tesk::vector<Unsaved> mUnsaved;
};
