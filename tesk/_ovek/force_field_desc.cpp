// Ovek::force_field_desc: one force region of a particle description, as its file gives it.
#include "tesk/_ovek/force_field_desc.h"

#include "tesk/_ovek/ParticleAngles.h"
#include "tesk/core/VfsSerialize.h"

namespace Ovek {

void force_field_desc::serialize(VFS::IOArchive& ar)
{
    if (ar.isSaving()) {
        // A region equal to the default is left out of the file; reading starts from that same
        // default, so it comes back unchanged.
        const Fendle::TRect<int> none;
        if (!(region == none) && ar.enterAttrib("Region"))
            VFS::SerializeIntQuad(ar.values(), region.mX, region.mY, region.mWidth, region.mHeight);
    } else {
        // Cleared first, so that a record being reused does not keep its old region when the
        // section gives none.
        region = Fendle::TRect<int>();
        VFS::TryReadRectAttr(ar, "Region", region);
    }
    VFS::SerializeAttr(ar, "Force", force, 0.0f);
    VFS::SerializeAttr(ar, "ForceMutation", forceMutation, 0.0f);
    SerializeAngleAttr(ar, "ForceDirection", forceDirection, &kSignedHalfTurn);
    SerializeAngleAttr(ar, "ForceDirectionMutation", forceDirectionMutation, &kSignedHalfTurn);
}

} // namespace Ovek
