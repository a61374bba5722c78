// PhotoSettings: the look of the photo effect ("locations/!Photo/Photo.xml") and the
// folders of the player's photos and thumbnails; the in-game board owns it and lends it to
// the location's photo and to the diary's album.
#pragma once

#include "Game/Diary/ImageCont.h"
#include "tesk/core/Color.h"
#include "tesk/core/Path.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Fendle {
class Graphics;
class Image;
} // namespace Fendle

struct PhotoSettings {
    static constexpr const char* kFile = "locations/!Photo/Photo.xml";
    static constexpr const char* kFolder = "locations/!Photo/";
    static constexpr const char* kThumbsFolder = "thumbs";
    // Drawing modes of DrawEffect.
    enum Mode : int { kCaptured = 0, kPrepared = 1, kPictureAlone = 2 };

    // Defaults, the current player's folders, then the file.
    PhotoSettings();
    // Reads "locations/!Photo/Photo.xml"; what it lacks keeps its value.
    void Load();
    // "photo_%d.png".
    static nstd::string MakeFileName(int number);
    // Deletes photo and thumbnail files 1 .. max_photos; failures are ignored.
    void DeleteAllPhotos() const;
    // The picture at flight progress t (0 at the start, 1 in the album).
    void DrawEffect(Fendle::Graphics& graphics, Fendle::Image* image, int mode, float t) const;

    const tesk::vfs::Path& PhotoFolder() const { return photo_folder; }
    const tesk::vfs::Path& ThumbsFolder() const { return thumbs_folder; }
    int MaxPhotos() const { return max_photos; }
    // Points the folders at another player's (the profile folder).
    void SetFolder(const tesk::vfs::Path& folder);

    TVector2<float> pos_photo_album_dst{50.0f, 50.0f};
    TVector2<float> pos_diary_dst{50.0f, 50.0f};
    TVector2<float> scale_dst{0.2f, 0.2f};
    float alpha_dst = 0.0f;
    float angle_dst = 480.0f;
    tesk::vector<ImageContPtr> images;
    int angle = 0;
    Ovek::Color color{255, 255, 255, 255};
    TVector2<float> pos{512.0f, 300.0f};
    float alpha = 255.0f;
    TVector2<float> scale{0.65f, 0.65f};
    TVector2<float> image_size{512.0f, 386.0f};
    tesk::vfs::Path photo_folder;
    tesk::vfs::Path thumbs_folder;
    int max_photos = 50;
};
