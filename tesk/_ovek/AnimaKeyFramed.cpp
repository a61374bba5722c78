// Key values of key-framed animations as text.
#include "tesk/_ovek/AnimaKeyFramed.h"

#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace Ovek {

// AnimaKeyFramed picks the overload by its stored type U. A false result makes readKey fail, which
// refuses a counted key list but simply ends an uncounted one.
bool SerializeKeyValue(VFS::IOArchive& ar, float& value) { return VFS::SerializeValue(ar.values(), value); }

bool SerializeKeyValue(VFS::IOArchive& ar, Color& value)
{
    return VFS::SerializeIntQuad(ar.values(), value.r, value.g, value.b, value.a);
}

bool SerializeKeyValue(VFS::IOArchive& ar, TVector2<float>& value)
{
    return VFS::SerializeFloatPair(ar.values(), value.x, value.y);
}

bool SerializeKeyValue(VFS::IOArchive& ar, Vector3& value)
{
    return VFS::SerializeFloatTriple(ar.values(), value.x, value.y, value.z);
}

// Any word other than "play" reads as "stop".
bool SerializeKeyValue(VFS::IOArchive& ar, PlayableActionId& value)
{
    return VFS::SerializeEnum(ar.values(), PlayableActionIdInfo(), value);
}

// Serves FrameToFrame animations, whose keys are stored as plain ints; a lone key 5 is handed out
// as FrameToFrame(5, 0, 0).
bool SerializeKeyValue(VFS::IOArchive& ar, int& value) { return VFS::SerializeValue(ar.values(), value); }

} // namespace Ovek
