// Reading scene files ("SceneGraph") into node trees, and the animation container files they name.
#pragma once

#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/SGxLink.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/Path.h"
#include "tesk/core/VfsFwd.h"

namespace VFS {

class LoaderXml;
class ResMap;
struct SGxNodeLoadingContext;

// The attributes every node element may carry, each making one link over the node built so
// far, innermost first: "font.id", "color", "rot", "scale", "global_pos"/"pos"/"screen_pos",
// "vis", "autoplay", "anima", "reject.pos", "name"; "cash.set" puts the result in the node
// cache. Returns the outermost node; innermost receives the link directly above node (none
// when no link was made).
Ovek::SGxNodePtr LoadNodeAttribs(IOArchive& ar, Ovek::SGxNode* node, SGxNodeLoadingContext& state,
                                 Ovek::SGxLink** innermost, int flags);

// Flag of LoadNodeAttribs: "anima" is bound once the whole tree stands.
constexpr int kDeferAnima = 1;

// Builds the node of the current element, chosen by its name ("Group", "Node", "AnimaCtrl",
// "UserProps", "PSystem", "XSprite", "Text", "Primitive", "SoundSource"); none for other
// names. The position the element's attributes reach is undone when it ends.
Ovek::SGxNodePtr ReadNodeElement(IOArchive& ar, SGxNodeLoadingContext& state);
// Binds the queued containers, from the last queued to the first, and empties the queue.
void RunDeferredBindings(SGxNodeLoadingContext& state);

} // namespace VFS

namespace Ovek {

// Reads one scene into holder: the root "SceneGraph", its "Resources", then the first node
// element after them. Ids resolve through map. False when the root or "Resources" is
// missing or no node was built; holder is then unchanged.
bool LoadSceneGraph(VFS::LoaderXml& ar, SGxNodePtr& holder, VFS::ResMap* map);
// Loads the file into holder once: nothing when holder holds a node already; a file that
// does not open leaves holder empty.
void LoadSGxFile(SGxNodePtr& holder, const tesk::vfs::Path& path, VFS::ResMap* map);
// Whether a scene file was told to name something that names nothing when it was read (as the
// content names it): what a file points at in it, such as a node whose animation is missing,
// is then not told again. Any thread.
bool SceneToldUnsound(const char* file);
// Reads the container file path + ".xml", relative to the folder of the file ar reads.
// True when holder holds a container afterwards; a file that does not open reads nothing (the
// scene tells its name once the scene is read).
bool LoadAnimaContainerFile(VFS::IOArchive& ar, const nstd::string& path, AnimaContainerPtr& holder);

} // namespace Ovek
