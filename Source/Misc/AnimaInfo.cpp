// Reading an "Anima" element.
#include "Misc/AnimaInfo.h"

#include "Events/ActionRecords.h"
#include "Events/ContentError.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// Degrees in content, radians in the records.
constexpr float kDegreesToRadians = 0.017453292f;

// An absent attribute leaves the value as the record already holds it.
void ReadFloatPair(VFS::IOArchive& ar, const char* name, TVector2<float>& value)
{
    // The declaration lives as long as the if statement, so it covers both the lookup of the
    // attribute and the reading of its numbers.
    if (tesk::DeclareRead declare(tesk::kNumber); ar.enterAttrib(name))
        VFS::SerializeFloatPair(ar.values(), value.x, value.y);
}

// The words an animation's attributes are compared with ("blend" exactly, the others upper-cased).
constexpr tesk::Words kBlendWords{"blend", "add, mul"};
constexpr tesk::Words kPlayModes{"animation mode", "ONCE, LOOPED, PINGPONG", tesk::Words::kAnyCase};
constexpr tesk::Words kRotationTypes{"rotation type", "NONE, CYCLE, BOUNCE, SIN", tesk::Words::kAnyCase};

// A cel count: at least 1.
int32_t ReadCount(VFS::IOArchive& ar, const char* name)
{
    // A count of 0 or -3 in the content ends as 1, the same as a missing attribute, so a product
    // of rows and columns is never below 1.
    int32_t count = 1;
    if (!VFS::TryReadIntAttr(ar, name, count) || count < 1)
        return 1;
    return count;
}

} // namespace

bool AnimaInfo::Load(VFS::IOArchive& ar, const nstd::string& levelFolder)
{
    folder = levelFolder;
    VFS::TryReadBoolAttr(ar, "invis", invis);
    // File and line are taken once, ahead of the attributes, and serve both the error and the name
    // record below.
    const std::string file = ar.File().c_str();
    const int line = ar.Line();
    nstd::string written;
    // The image, below the level's folder: looked up with the level's names (one leaving the
    // folder is told here, at its line).
    VFS::ReadLoadedNameAttr(ar, "path", tesk::names::kImageFile, written);
    // The fallback name is the path as the content writes it, before the folder is joined to it.
    VFS::ReadNameAttr(ar, "name", tesk::kText, name);
    if (name.empty())
        name = written;
    // A path that leaves the folder is reported and replaced by the folder itself. Loading then
    // goes on with the other attributes and still returns true.
    if (!JoinContentPath(folder, written, path)) {
        ReportContentError(nstd::string(
            tesk::ContentErrorAt(file, line, 0, "image file \"" + tesk::ReportedPath(written.c_str()) +
                                                    "\" leaves the level's folder " + tesk::ReportedPath(folder.c_str()))
                .c_str()));
        path = folder;
    } else {
        tesk::RecordName(tesk::names::kImageFile, written.c_str(), file, line, folder.c_str());
    }

    if (tesk::DeclareRead declare(tesk::kNumber); ar.enterAttrib("pos"))
        VFS::SerializeFloatTriple(ar.values(), pos.x, pos.y, pos.z);
    ReadFloatPair(ar, "tiledist", tiledist);
    VFS::ReadNameAttr(ar, "parent", tesk::kText, parent);
    VFS::TryReadBoolAttr(ar, "local_pos", local_pos);

    rows = ReadCount(ar, "rows");
    cols = ReadCount(ar, "cols");
    VFS::TryReadFloatAttr(ar, "fps", fps);
    VFS::TryReadFloatAttr(ar, "scale", scale);
    ReadFloatPair(ar, "speed", speed);
    VFS::TryReadRectAttr(ar, "rect", rect);

    nstd::string text;
    VFS::ReadWordAttr(ar, "blend", kBlendWords, text);
    // The word is compared without upper-casing; a missing or different word gives kBlendNone.
    blend = text == kBlendWords("add") ? kBlendAdd : text == kBlendWords("mul") ? kBlendMul : kBlendNone;

    // Cleared first, because the multiplication below would otherwise scale an angle already in
    // radians when a record is loaded again. An angle of 90 becomes about 1.571.
    angle = 0.0f;
    VFS::TryReadFloatAttr(ar, "angle", angle);
    angle *= kDegreesToRadians;

    // Without a positive fps the play mode is not read and the record keeps the one it has, kOnce
    // by default.
    if (fps > 0.0f) {
        text = nstd::string();
        VFS::ReadWordAttr(ar, "animation", kPlayModes, text);
        text = ToUpper(text);
        animation = text == kPlayModes("PINGPONG") ? kPingPong : text == kPlayModes("LOOPED") ? kLooped : kOnce;
    }

    rot_type = kRotNone;
    text = nstd::string();
    VFS::ReadWordAttr(ar, "rot_type", kRotationTypes, text);
    text = ToUpper(text);
    if (text == kRotationTypes("CYCLE"))
        rot_type = kRotCycle;
    else if (text == kRotationTypes("BOUNCE"))
        rot_type = kRotBounce;
    else if (text == kRotationTypes("SIN"))
        rot_type = kRotSine;

    VFS::TryReadFloatAttr(ar, "rot_period", rot_period);
    rot_sector = 0.0f;
    VFS::TryReadFloatAttr(ar, "rot_sector", rot_sector);
    // Only the sector is converted here; the period and phase stay as written.
    rot_sector *= kDegreesToRadians;
    VFS::TryReadFloatAttr(ar, "rot_phase", rot_phase);
    ReadFloatPair(ar, "pivot", pivot);
    return true;
}
