// HeldPicture: the pictures that carried objects show at the cursor and over their captive,
// loaded from the level folder as a scene or, failing that, as an image.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"

class StringTable;

namespace HeldPicture {

// A picture of the level: its folder and its base name inside it (a name from content
// never leaves the folder).
struct Source {
    nstd::string folder;
    nstd::string name;
};
// The given name, or the object's local name and the suffix when none is given.
Source Named(const nstd::string& levelFolder, const nstd::string& given, const nstd::string& localName,
             const char* suffix);
// The scene of the name + ".obj.xml", or null when it does not load.
Ovek::SGxNodePtr LoadScene(const Source& base);
// The image of the name through the image cache, or null.
boost::intrusive_ptr<Fendle::Image> LoadImage(const Source& base);
// Replaces the texts below the node by the table's texts (nothing without a table).
void ApplyStrings(Ovek::SGxNode* node, const StringTable* strings, const char* visitorName);
// The held visual: a colour node over the scene of the base name, else over a sprite of
// its image at (position, depth 0); a sprite without an image when neither exists.
boost::intrusive_ptr<Ovek::SGxColor> MakeHeld(const Source& base, TVector2<float> position,
                                              const StringTable* strings, const char* visitorName);
// The alpha (0..1) of a colour node.
void SetAlpha(Ovek::SGxColor* node, float alpha);

} // namespace HeldPicture
