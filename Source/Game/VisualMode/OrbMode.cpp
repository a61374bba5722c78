// The orb mode of a dark level: reading its element, its commands and its saved records.
#include "Game/VisualMode/OrbMode.h"

#include "Events/ContentError.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Generator.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// Reads a dark level's settings and turns named commands and saved records into calls on one
// ClippedImage. Load comes first: it sets the name that commands are matched by, the folder that
// picture names are joined to, and the image itself if the element names a front. While there is
// no image, the methods that would act on it do nothing. Pictures are read later, through
// GetMaskImage or a change-image command. SaveState and RestoreState use the same record type as
// the live commands.
constexpr float kDefaultDepth = -100.0f;
// Event parameters are integers, so depths travel in thousandths.
constexpr float kThousandth = 0.001f;

// The words "blend" is compared with, exactly.
constexpr tesk::Words kBlendWords{"blend", "add, mul"};

// An empty or unknown word means no blend, and then no lens is drawn.
int BlendOf(const nstd::string& text)
{
    if (text == kBlendWords("add"))
        return ClippedImage::kBlendAdd;
    if (text == kBlendWords("mul"))
        return ClippedImage::kBlendMul;
    return ClippedImage::kBlendNone;
}

bool Bit(int32_t parameter, int32_t bit) { return (parameter & bit) != 0; }

} // namespace

// The owner may be null; OnVisualMode tests it before switching the orb.
OrbMode::OrbMode(OrbModeOwner* owner) : mOwner(owner)
{
    Ovek::Generator<GameEvent_VisualMode>::Instance().Subscribe(this, 0);
}

OrbMode::~OrbMode() = default;

// Returns an empty string if the join is refused. SetFrontPath ignores an empty path, so a refused
// name cannot replace the current picture.
nstd::string OrbMode::InFolder(const nstd::string& path) const
{
    tesk::vfs::Path joined;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(mFolder), path, joined))
        return nstd::string();
    return nstd::string(joined.c_str());
}

void OrbMode::Load(VFS::IOArchive& ar, const nstd::string& levelName, const nstd::string& levelFolder)
{
    mFolder = levelFolder;
    nstd::string name;
    VFS::ReadNameAttr(ar, "name", tesk::kText, name);
    // Level "cellar" with the name "dark" gives "cellar.dark.Orb", without a name "cellar.Orb".
    // Events and saved records must carry exactly this string.
    mName = levelName + (name.empty() ? nstd::string() : "." + name) + ".Orb";

    float depth = kDefaultDepth, fadeIn = 0.0f, fadeOut = 0.0f;
    VFS::ReadFloatAttr(ar, "front_z", depth, kDefaultDepth);
    VFS::ReadFloatAttr(ar, "fade_in", fadeIn, 0.0f);
    VFS::ReadFloatAttr(ar, "fade_out", fadeOut, 0.0f);
    nstd::string front;
    if (VFS::ReadNameAttr(ar, "img_front", tesk::names::kFile, front)) {
        nstd::string blend;
        VFS::ReadWordAttr(ar, "blend", kBlendWords, blend);
        Fendle::TPoint<int> pos{512, 384};
        // A failed read gives the default position, whatever it left in pos.
        if (!VFS::TryReadPointAttr(ar, "img_pos", pos))
            pos = {512, 384};
        const nstd::string frontPath = InFolder(front);
        if (frontPath.empty())
            ReportContentError("Orb mode '" + mName + "': front image '" + front + "' lies outside the level");
        // Created even with an empty path, so that a later change-image command can still give it
        // a picture.
        mClipped = new ClippedImage(frontPath, kMaskPath, Vector3(float(pos.x), float(pos.y), depth), BlendOf(blend));
        // The attributes describe the scene, not the front: the scene fades in while the front
        // hides, and out while the front shows.
        mClipped->hideTime = fadeIn;
        mClipped->showTime = fadeOut;
    }
    bool showFront = false;
    VFS::TryReadBoolAttr(ar, "show_front_image", showFront);
    // The pictures are not loaded yet; the fade waits for them.
    if (showFront && mClipped)
        mClipped->SetShown(true);
}

// The group is remembered even if there is no image yet, for ShowFrontImage. The hasChild test
// keeps the image from being added twice.
void OrbMode::AttachTo(Ovek::SGxVecGroup* group)
{
    if (mClipped && group && !group->hasChild(mClipped.get()))
        group->addChild(mClipped.get());
    mFrontGroup = group;
}

void OrbMode::ShowFrontImage(bool on)
{
    if (on && mFrontGroup && mClipped && !mFrontGroup->hasChild(mClipped.get()))
        mFrontGroup->addChild(mClipped.get());
}

// Loads the front as well as the mask.
void OrbMode::GetMaskImage()
{
    if (mClipped)
        mClipped->LoadImages();
}

void OrbMode::ResetMask()
{
    if (mClipped)
        mClipped->ReleaseImages();
}

void OrbMode::SetLensPosition(TVector2<float> point)
{
    if (mClipped)
        mClipped->SetLensPosition(point);
}

// Switch the lens on before moving it: ClippedImage drops positions that arrive while lensShown is
// false.
void OrbMode::SetLensShown(bool on)
{
    if (mClipped)
        mClipped->lensShown = on;
}

// -100000 becomes -100. kKeepDepth yields the current depth, or the default without an image.
float OrbMode::DepthOf(int parameter) const
{
    if (parameter == GameEvent_VisualMode::kKeepDepth)
        return mClipped ? mClipped->Depth() : kDefaultDepth;
    return static_cast<float>(parameter) * kThousandth;
}

void OrbMode::OnVisualMode(const GameEvent_VisualMode& event)
{
    // Events go to each subscribed mode, so the name picks the one addressed.
    if (event.name != mName)
        return;
    if (event.command == GameEvent_VisualMode::kShowFlags) {
        // A missing front bit hides the image; it does not mean "leave as it is". For the flash
        // light, neither bit means no change, and on wins if both are set.
        if (mClipped)
            mClipped->SetShown(Bit(event.parameter, GameEvent_VisualMode::kBitFrontImage));
        if (!mOwner)
            return;
        if (Bit(event.parameter, GameEvent_VisualMode::kBitFlashOn))
            mOwner->SwitchOrb(true);
        else if (Bit(event.parameter, GameEvent_VisualMode::kBitFlashOff))
            mOwner->SwitchOrb(false);
    } else if (event.command == GameEvent_VisualMode::kChangeImage) {
        const float depth = DepthOf(event.parameter);
        if (!mClipped)
            return;
        mClipped->SetDepth(depth);
        if (!event.text.empty()) {
            mClipped->SetFrontPath(InFolder(event.text));
            mClipped->LoadImages();
            // The lens may not have moved, so this flag is what makes the lens image be rebuilt
            // from the new front.
            mClipped->imageChanged = true;
            mClipped->SetDepth(depth);
        }
    }
}

// The kind selects which half of the state is stored. Without an image the record holds just the
// name and the kind.
GameEvent_VisualMode OrbMode::SaveState(int kind) const
{
    GameEvent_VisualMode record;
    record.name = mName;
    record.command = kind;
    if (!mClipped)
        return record;
    if (kind == GameEvent_VisualMode::kShowFlags) {
        record.parameter = (mClipped->lensShown ? GameEvent_VisualMode::kBitShow : 0) |
                           (mClipped->IsShown() ? GameEvent_VisualMode::kBitFrontImage : 0);
    } else if (kind == GameEvent_VisualMode::kChangeImage) {
        // The inverse of DepthOf: -100 is stored as -100000. Digits beyond the thousandths are cut
        // off.
        record.parameter = static_cast<int32_t>(mClipped->Depth() * 1000.0f);
        const nstd::string& path = mClipped->FrontPath();
        nstd::string folder(tesk::vfs::Path(mFolder).c_str());
        // With the closing separator, "levels\cellar" cannot match a path in "levels\cellar2".
        if (!folder.empty() && folder[folder.size() - 1] != '\\')
            folder += "\\";
        const bool inFolder = !folder.empty() && path.size() > folder.size() &&
                              nstd::string(path.c_str(), folder.size()) == folder;
        // Stored relative to the folder because RestoreState joins it again:
        // "levels\cellar\front.png" is saved as "front.png".
        record.text = inFolder ? nstd::string(path.c_str() + folder.size()) : path;
    }
    return record;
}

// Unlike OnVisualMode, this neither loads a picture nor calls the owner; the restored path takes
// effect at the next LoadImages.
void OrbMode::RestoreState(const GameEvent_VisualMode& record)
{
    if (record.name != mName)
        return;
    if (record.command == GameEvent_VisualMode::kShowFlags) {
        if (mClipped)
            mClipped->SetShown(Bit(record.parameter, GameEvent_VisualMode::kBitFrontImage));
        SetLensShown(Bit(record.parameter, GameEvent_VisualMode::kBitShow));
    } else if (record.command == GameEvent_VisualMode::kChangeImage) {
        const float depth = DepthOf(record.parameter);
        if (!mClipped)
            return;
        mClipped->SetDepth(depth);
        if (!record.text.empty()) {
            mClipped->SetFrontPath(InFolder(record.text));
            mClipped->imageChanged = true;
            mClipped->SetDepth(depth);
        }
    }
}
