// The photo settings: defaults, "Photo.xml", the player's photo folders and the drawing of a
// picture along its flight into the album.
#include "Game/Diary/PhotoSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/render/Transform2D.h"

namespace {

// The most photos a player may keep; a larger count in the file is refused.
constexpr int kMaxPhotosCap = 1000;
// Turns the file's angles, given in degrees, into the radians that cos and sin take.
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Every number of the file lies within this: far beyond any screen position, scale or
// angle, and inside what a float and an int hold.
constexpr double kMaxMagnitude = 1e9;

// The comma-separated numbers of a text; an item that is no number, or one beyond
// kMaxMagnitude, ends the list.
tesk::vector<double> Numbers(const nstd::string& text, bool integers)
{
    // Reads number by number and stops quietly at the first thing it cannot use, keeping what came
    // before: "10,20,abc" gives 10 and 20. Callers therefore check how many values they got.
    tesk::vector<double> values;
    const char* at = text.c_str();
    while (*at) {
        char* end = nullptr;
        errno = 0;
        // As an integer, "12.5" gives 12; the list then ends there, because the next character is
        // a point and not a comma.
        const double value = integers ? double(std::strtol(at, &end, 10)) : std::strtod(at, &end);
        // An unmoved end pointer means no digits were read. The size limit makes the later casts
        // to int and float well defined.
        if (end == at || errno == ERANGE || !std::isfinite(value) || std::fabs(value) > kMaxMagnitude)
            break;
        values.push_back(value);
        at = end;
        while (*at == ' ' || *at == '\t')
            ++at;
        if (*at != ',')
            break;
        ++at;
    }
    return values;
}

// Every value of the photo settings but the overlays' paths is a number or a list of numbers
// (ContentXmlReader::FindNumbers tells one that is not).

bool ReadPair(const ContentXmlReader& reader, const char* name, bool integers, TVector2<float>& out)
{
    // The output is written only when exactly two numbers were read. A missing attribute or a list
    // such as "10,20,30" leaves the caller's value, usually the default, in place.
    const nstd::string* text = reader.FindNumbers(name);
    if (!text)
        return false;
    const tesk::vector<double> values = Numbers(*text, integers);
    if (values.size() != 2)
        return false;
    out = TVector2<float>(float(values[0]), float(values[1]));
    return true;
}

// Follows the same rule as ReadPair with a single number: anything else keeps the value already
// there.
void ReadFloat(const ContentXmlReader& reader, const char* name, float& out)
{
    if (const nstd::string* text = reader.FindNumbers(name)) {
        const tesk::vector<double> values = Numbers(*text, false);
        if (values.size() == 1)
            out = float(values[0]);
    }
}

// A decimal number, else a hexadecimal one; false when it is neither.
bool ReadInteger(const nstd::string& text, int& out)
{
    // Decimal is tried first, so "12" is twelve. "1F" stops at the F in base 10 and is then read
    // as 31 in base 16.
    for (int base : {10, 16}) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, base);
        // The whole text must be used up. The range test matters where long is wider than int,
        // since strtol reports no overflow there.
        if (end != text.c_str() && *end == '\0' && errno != ERANGE && value >= INT32_MIN && value <= INT32_MAX) {
            out = int(value);
            return true;
        }
    }
    return false;
}

} // namespace

// The members start with their defaults, the folders come from the current profile, and the file
// then replaces the values it gives in proper form.
PhotoSettings::PhotoSettings()
{
    SetFolder(GetProfileFolder(GetCurrentProfileName()));
    Load();
}

void PhotoSettings::SetFolder(const tesk::vfs::Path& folder)
{
    photo_folder = folder;
    // An empty photo folder makes the thumbnail folder empty too, not a path relative to nowhere.
    // DeleteAllPhotos relies on the empty photo folder to do nothing.
    thumbs_folder = folder.empty() ? tesk::vfs::Path() : tesk::vfs::Path(folder / kThumbsFolder);
}

// Reads the settings in one pass over the start tags, and afterwards looks up the picture names
// gathered on the way. If the file cannot be opened, the present values stay.
void PhotoSettings::Load()
{
    ContentXmlReader reader;
    if (!reader.OpenTelling(tesk::vfs::Path(kFile), "photo settings file"))
        return;
    bool found = false;
    // The overlays' pictures are looked up once the file is read.
    tesk::NameUses names;
    const tesk::CollectNames collect(names);
    reader.Takes({{"", "Photo"}, {"Photo", "Effects"}, {"Effects", "Image"}});
    while (reader.NextStartTag()) {
        const Fendle::XMLElement& element = reader.Element();
        const nstd::string& tag = element.GetValue();
        // The section is the path of the enclosing elements, joined by slashes: empty for Photo,
        // "Photo/Effects" for an overlay.
        const nstd::string& section = element.GetSection();
        if (tag == "Photo" && section.empty()) {
            found = true;
            // 1000 is taken; 1001 is reported and the earlier count stays. Text that is no integer
            // passes both branches below without changing anything.
            if (const nstd::string* text = reader.FindNumbers("max_photos")) {
                int value = 0;
                // Every number is looked for on disk at each location start: the count is capped.
                if (ReadInteger(*text, value) && value >= 1 && value <= kMaxPhotosCap)
                    max_photos = value;
                else if (ReadInteger(*text, value))
                    ReportContentError(tesk::ContentErrorAt(kFile, reader.Line(), 0,
                                                            StrFormat("max_photos %d is outside 1..%d", value, kMaxPhotosCap).c_str())
                                           .c_str());
            }
        } else if (tag == "Effects" && section == "Photo") {
            if (const nstd::string* text = reader.FindNumbers("color")) {
                const tesk::vector<double> values = Numbers(*text, true);
                // Three channels mean an opaque colour, with 255 filled in for alpha. One value
                // outside 0..255 rejects the whole colour.
                bool channels = values.size() == 3 || values.size() == 4;
                for (double value : values)
                    channels = channels && value >= 0 && value <= 255;
                if (channels)
                    color = Ovek::Color(int32_t(values[0]), int32_t(values[1]), int32_t(values[2]),
                                        values.size() == 4 ? int32_t(values[3]) : 255);
                else if (NumberListIsSound(*text, false))  // one that is no numbers was told as such
                    ReportContentError(tesk::ContentErrorAt(kFile, reader.Line(), 0,
                                                            (std::string("color \"") + text->c_str() +
                                                             "\" is not three or four channels of 0..255"))
                                           .c_str());
            }
            // These calls ignore the result on purpose of the defaults: an attribute that is
            // absent or malformed leaves its member as it was.
            ReadPair(reader, "pos_diary_dst", true, pos_diary_dst);
            ReadPair(reader, "pos_photo_album_dst", true, pos_photo_album_dst);
            ReadPair(reader, "pos", true, pos);
            ReadPair(reader, "scale_dst", false, scale_dst);
            ReadPair(reader, "scale", false, scale);
            ReadPair(reader, "image_size", false, image_size);
            ReadFloat(reader, "alpha", alpha);
            ReadFloat(reader, "alpha_dst", alpha_dst);
            ReadFloat(reader, "angle_dst", angle_dst);
            if (const nstd::string* text = reader.FindNumbers("angle")) {
                const tesk::vector<double> values = Numbers(*text, true);
                if (values.size() == 1)
                    angle = int(values[0]);
            }
        } else if (tag == "Image" && section == "Photo/Effects") {
            // An overlay without a proper position is skipped altogether. One whose picture could
            // not be had still joins the list with a null image, which DrawEffect passes over.
            TVector2<float> at;
            if (!ReadPair(reader, "pos", true, at))
                continue;
            tesk::vfs::Path path;
            boost::intrusive_ptr<Fendle::Image> image;
            if (tesk::vfs::ContainedJoin(tesk::vfs::Path(kFolder), reader.Attribute("path", tesk::names::kFile, kFolder),
                                         path))
                image = Fendle::Image::GetImage(path.Text());
            else
                ReportContentError(nstd::string(kFile) + ": an overlay path leaves its folder");
            images.push_back(ImageContPtr(new ImageCont(at, image)));
        }
    }
    if (!found)
        reader.TellLacking("photo settings file", "Photo element");
    // Checks the collected overlay names after the file is read, accepting entries inside paks as
    // well as loose files.
    tesk::NameResolver resolver;
    resolver.Define(tesk::names::kFile, [](const tesk::NameUse& use, std::string& where) {
        tesk::vfs::Path path;
        // One that leaves the folder was told as it was read.
        if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(kFolder), use.name.c_str(), path))
            return tesk::NameFound::kUnsound;
        if (tesk::vfs::Resolve(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
            return tesk::NameFound::kFound;
        where = "(no file " + use.scope + use.name + ")";
        return tesk::NameFound::kMissing;
    });
    resolver.Resolve(names);
}

// The photo and its thumbnail share this name in their two folders; number 7 gives "photo_7.png".
nstd::string PhotoSettings::MakeFileName(int number) { return StrFormat("photo_%d.png", number); }

void PhotoSettings::DeleteAllPhotos() const
{
    // With no folder set, joining would leave a bare file name, so nothing is deleted.
    if (photo_folder.empty())
        return;
    // Goes through the whole range, so a gap in the numbering does not end it. Files numbered
    // above max_photos are left alone.
    for (int n = 1; n <= max_photos; ++n) {
        const nstd::string name = MakeFileName(n);
        tesk::DeleteFile(tesk::vfs::Path(photo_folder / name).Text());
        tesk::DeleteFile(tesk::vfs::Path(thumbs_folder / name).Text());
    }
}

// Draws one moment of the flight: t = 0 is the start, t = 1 the place in the album. Position,
// scale, angle and alpha change linearly, and t is not clamped here, so the caller keeps it in
// that range.
void PhotoSettings::DrawEffect(Fendle::Graphics& graphics, Fendle::Image* image, int mode, float t) const
{
    // Besides a missing picture, this keeps zero sizes out of the divisions below.
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    TVector2<float> base(1.0f, 1.0f);
    // A captured picture is first fitted to image_size. With a width of 800, an image_size of 400
    // and a scale of 0.5, the base is 0.25, which shows 200 pixels, as a prepared picture 400 wide
    // would at scale 0.5.
    if (mode == kCaptured)
        base = TVector2<float>(scale.x * image_size.x / float(image->GetWidth()),
                               scale.y * image_size.y / float(image->GetHeight()));
    else if (mode == kPrepared)
        base = scale;
    // angle_dst is the turn added over the flight, not the final angle: 10 and 30 give 25 degrees
    // at t = 0.5.
    const float radians = (float(angle) + angle_dst * t) * kDegreesToRadians;
    const TVector2<float> rotation(std::cos(radians), std::sin(radians));
    // From a base of 1 to a target of 0.2, half way gives 0.6.
    const TVector2<float> scaled(base.x - t * (base.x - scale_dst.x), base.y - t * (base.y - scale_dst.y));
    const int shownAlpha = int(alpha + t * (alpha_dst - alpha));
    // Set once before the drawing, so the picture and its overlays fade together.
    graphics.SetColor(Ovek::Color(255, 255, 255, shownAlpha));
    const auto place = [&](Fendle::Image* picture, const TVector2<float>& s, const TVector2<float>& at) {
        // The scale comes before the rotation, so unequal factors stretch the picture along its
        // own axes and do not skew it.
        const Transform2D transform = Transform2D::Compose(Transform2D::FromScale(Vector3(0, 0, 0), s),
                                                           Transform2D::FromRotation(Vector3(at.x, at.y, 0), rotation));
        graphics.DrawImageTransformed(picture, transform,
                                      Fendle::TRect<int>(0, 0, picture->GetWidth(), picture->GetHeight()), true);
    };
    // The overlays below start from their own positions but head for this same destination, so
    // everything converges in the album.
    place(image, scaled, TVector2<float>(pos.x - t * (pos.x - pos_photo_album_dst.x),
                                         pos.y - t * (pos.y - pos_photo_album_dst.y)));
    if (mode == kPictureAlone)
        return;
    // Overlays shrink from the base scale of a prepared picture in every mode.
    const TVector2<float> overlayScale(scale.x - t * (scale.x - scale_dst.x), scale.y - t * (scale.y - scale_dst.y));
    for (const ImageContPtr& overlay : images) {
        if (!overlay->image)
            continue;
        place(overlay->image.get(), overlayScale,
              TVector2<float>(overlay->pos.x - t * (overlay->pos.x - pos_photo_album_dst.x),
                              overlay->pos.y - t * (overlay->pos.y - pos_photo_album_dst.y)));
    }
}
