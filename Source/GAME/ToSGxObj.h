// ToSGxObj and PSysToSGxObj: a scene item ("SGxObject") or particle item ("PSystem") that
// a level's content places on its scene.
#pragma once

#include "tesk/core/GCRefable.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"
#include "tesk/core/nstd_string.h"

#include "GameObjects/Object_Container.h"

#include <boost/intrusive_ptr.hpp>

namespace VFS {
class IOArchive;
}
namespace Ovek {
class SGxVisitor;
}

class ToSGxObj : public Ovek::GCRefable {
public:
    // Reads "name", "path", "parent" and "pos", leaving absent ones as they are; a path
    // that would leave the level folder is a content error and is dropped. Always true.
    virtual bool Load(VFS::IOArchive& ar);
    // The item's scene node for the level, read from the level folder; the text visitor,
    // when given, fills its texts. Null when nothing could be built.
    virtual Ovek::SGxNodePtr CreateNode(const nstd::string& folder, Ovek::SGxVisitor* texts) const;
    // The same node as the visual of a game object; null when nothing could be built.
    virtual Object_ContainerPtr CreateVisual(const nstd::string& folder, Ovek::SGxVisitor* texts) const;

    nstd::string name;
    nstd::string path;  // relative to the level folder, without ".xml"
    nstd::string parent;
    Vector3 pos;
};

class PSysToSGxObj : public ToSGxObj {
public:
    // Reads "name", "parent", "path", "rect" (0 when absent) and "z": the position is
    // (rect x, rect y, z) and the size (rect width, rect height). Without "z" the item
    // lies at depth 0. Always true.
    bool Load(VFS::IOArchive& ar) override;
    // A particle system at the item's position, its emitter resized to the item's size.
    Ovek::SGxNodePtr CreateNode(const nstd::string& folder, Ovek::SGxVisitor* texts) const override;
    Object_ContainerPtr CreateVisual(const nstd::string& folder, Ovek::SGxVisitor* texts) const override;

    TVector2<float> size;
    // The line of its element in the level's content (0 when unknown).
    int line = 0;
};

using ToSGxObjPtr = boost::intrusive_ptr<ToSGxObj>;
