// Image resources of content files: their keys, and loading through the image cache.
#include "tesk/_fendle/VfsResIO.Image.h"

#include "tesk/_fendle/ImageLib.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/core/VfsTheEnumInfo.h"

namespace VFS {

namespace {

// Reads an image's keys into compact fields, then finds or loads the image and gives it those
// settings. Read starts from the fields' current values, so an absent word attribute keeps what
// was there. Load takes an image known under the id first, then a reference to another resource,
// and last the file. Only the file route ends in ApplyTo; an image found by id or reference keeps
// the settings it has.
const TheEnumInfo kBlendNames(0, 5, "\0add\0addinvsrc\0mul\0mulinvsrc\0mulinvdst\0");
const TheEnumInfo kColorOpNames(0, 1, "\0add\0");
const TheEnumInfo kAnimNames(0, 3, "none\0once\0pingpong\0loop\0");
// The words each attribute takes (the names above, in any letter case).
constexpr tesk::Words kBlendWords{"draw mode", "add, addinvsrc, mul, mulinvsrc, mulinvdst", tesk::Words::kAnyCase};
constexpr tesk::Words kColorOpWords{"colour operation", "add", tesk::Words::kAnyCase};
constexpr tesk::Words kAnimWords{"image animation", "none, once, pingpong, loop", tesk::Words::kAnyCase};

// The colour operation sits in bit 3 of the draw mode byte, the blend in the bits below.
constexpr int kColorOpShift = 3;
constexpr uint8_t kBlendMask = 0x7;

// A word outside the attribute's words is told, and gives the enumeration's last value.
bool ReadEnum(IOArchive& ar, const char* key, const tesk::Words& words, const EnumInfo& info, int& value)
{
    // Works on a copy of the value: the caller's variable changes only when the attribute was
    // entered and its word taken.
    EnumBinding binding{info, value};
    if (!EnterAttribOf(ar, key, words.Kind()) || !SerializeEnumWord(ar, words, binding))
        return false;
    value = binding.value;
    return true;
}

uint32_t Bit(bool on, uint32_t bit) { return on ? bit : 0u; }

TResFactory<ImageRes> sImageFactory("Image");

} // namespace

bool ImageRes::Linked() { return true; }

bool ImageRes::Read(IOArchive& ar)
{
    BaseRes::Read(ar);
    SerializeNameAttr(ar, "alphaimage", tesk::kText, mAlphaPath);
    SerializeAttr(ar, "alphacolor", mAlphaColor, 0xFFFFFFu);
    int blend = mDrawMode & kBlendMask;
    int colorOp = mDrawMode >> kColorOpShift;
    ReadEnum(ar, "blend", kBlendWords, kBlendNames, blend);
    ReadEnum(ar, "colorop", kColorOpWords, kColorOpNames, colorOp);
    // Blend 2 with colour operation 1 packs to 2 | 8 = 10; the unpacking above gives 10 & 7 = 2
    // and 10 >> 3 = 1 again.
    mDrawMode = static_cast<uint8_t>(blend | (colorOp << kColorOpShift));
    // The "noalpha" and "nopal" keys are inverted, so alpha and palette are on when the keys are
    // absent. The options are assigned afresh, not added to earlier ones.
    mOptions = Bit(!SerializeFlagAttr(ar, "noalpha", false), kAlpha) | Bit(!SerializeFlagAttr(ar, "nopal", false), kPalette) |
               Bit(SerializeFlagAttr(ar, "a4r4g4b4", false), k4444) | Bit(SerializeFlagAttr(ar, "a8r8g8b8", false), k8888) |
               Bit(SerializeFlagAttr(ar, "grayscale", false), kGrayscale) |
               Bit(SerializeFlagAttr(ar, "minsubdivide", false), kMinSubdivide);
    SerializeAttr(ar, "rows", mRows, uint16_t(1));
    SerializeAttr(ar, "cols", mCols, uint16_t(1));
    // ReadEnum writes an int, so the byte goes through a wider copy.
    int anim = mAnim;
    ReadEnum(ar, "anim", kAnimWords, kAnimNames, anim);
    mAnim = static_cast<uint8_t>(anim);
    SerializeAttr(ar, "framedelay", mFrameDelay, kDefaultFrameDelay);
    return true;
}

bool ImageRes::Load(const ResScope& scope)
{
    // Recorded but not tested here: a second call looks the image up again.
    mLoaded = true;
    if (!mId.empty() && scope.map) {
        if (boost::intrusive_ptr<Fendle::Image> known = ResolveImage(scope.map, mId)) {
            mImage = known;
            return true;
        }
    }
    if (IsResRef(mPath)) {
        mImage = ResolveImage(scope.map, ResRefId(mPath));
        return mImage != nullptr;
    }
    return LoadFile(scope);
}

bool ImageRes::LoadFile(const ResScope& scope)
{
    const nstd::string full = tesk::vfs::Path(scope.folder / mPath).Text();
    // The full path is the key to an image loaded before. Such an image is reused, and ApplyTo
    // then changes its settings for its other users as well.
    mImage = Fendle::Image::GetImage(full);
    if (!mImage) {
        boost::intrusive_ptr<Fendle::Image> image(new Fendle::Image);
        // Naming a separate alpha image asks for alpha even when "noalpha" is set.
        const bool alpha = !mAlphaPath.empty() || (mOptions & kAlpha) != 0;
        // Set before the load, while the pixels are still to be read. An image that came from
        // GetImage doesn't pass here and keeps its own flag.
        if (mOptions & kGrayscale)
            image->SetFlags(image->GetFlags() | Fendle::Image::kGrayscale);
        // The path as written is tried only if the one inside the scope's folder fails. When both
        // fail, mImage stays null and the new image is released.
        if (!ImageLib::LoadImage(image.get(), full, alpha, mAlphaPath) &&
            !ImageLib::LoadImage(image.get(), mPath, alpha, mAlphaPath))
            return false;
        mImage = image;
    }
    ApplyTo(*mImage);
    return true;
}

void ImageRes::ApplyTo(Fendle::Image& image) const
{
    image.SetDrawMode(mDrawMode);
    // No animation here means no change: one that the image already has stays.
    if (mAnim != Fendle::Image::Anim::kNone) {
        const Fendle::Image::AnimInfo info{mAnim, mFrameDelay};
        // An existing animation is updated in place. A new one is held by a temporary only until
        // the statement ends, so SetAnim has to take its own hold on it.
        if (image.GetAnim())
            image.GetAnim()->SetInfo(info);
        else
            image.SetAnim(Fendle::Image::Anim::Create(info).get());
    }
    // Flags are only added, so those set on the image earlier remain.
    uint32_t flags = image.GetFlags();
    flags |= Bit(mOptions & k4444, Fendle::Image::kWant16Bit);
    flags |= Bit(mOptions & k8888, Fendle::Image::kWant32Bit);
    flags |= Bit(mOptions & kMinSubdivide, Fendle::Image::kMinSubdivide);
    image.SetFlags(flags);
    image.SetCels(mRows, mCols);
}

} // namespace VFS
