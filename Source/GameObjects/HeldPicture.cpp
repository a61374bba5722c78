// Pictures of carried objects: held at the cursor and shown over a captive.
#include "GameObjects/HeldPicture.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/core/ContainedJoin.h"

#include <algorithm>

namespace HeldPicture {

// Finds and builds the picture of a carried object from a level folder and a base name. Named
// makes the Source, which LoadScene and LoadImage turn into a path through Contained, and MakeHeld
// tries the scene first and the image second. The result is wrapped in a colour node, so SetAlpha
// can fade either kind in the same way.
Source Named(const nstd::string& levelFolder, const nstd::string& given, const nstd::string& localName,
             const char* suffix)
{
    return Source{levelFolder, given.empty() ? localName + suffix : given};
}

namespace {

// The path in out is used only when this answers true; otherwise the loaders give up and return
// null.
bool Contained(const Source& base, const char* extension, tesk::vfs::Path& out)
{
    return tesk::vfs::ContainedJoin(tesk::vfs::Path(base.folder), base.name + extension, out);
}

} // namespace

Ovek::SGxNodePtr LoadScene(const Source& base)
{
    Ovek::SGxNodePtr scene;
    tesk::vfs::Path path;
    // The load's own result is not looked at: a failure shows as a null scene, which MakeHeld
    // takes as the sign to try the image.
    if (Contained(base, ".obj.xml", path))
        Ovek::LoadSGxFile(scene, path, Fendle::ResourceManager::Get());
    return scene;
}

boost::intrusive_ptr<Fendle::Image> LoadImage(const Source& base)
{
    tesk::vfs::Path path;
    if (!Contained(base, "", path))
        return nullptr;
    return Fendle::Image::GetImage(path.Text());
}

void ApplyStrings(Ovek::SGxNode* node, const StringTable* strings, const char* visitorName)
{
    if (node == nullptr || strings == nullptr)
        return;
    // The visitor takes a non-const table, hence the cast.
    SGxTextSTVisitor visitor(const_cast<StringTable*>(strings), visitorName);
    node->accept(visitor);
}

boost::intrusive_ptr<Ovek::SGxColor> MakeHeld(const Source& base, TVector2<float> position,
                                              const StringTable* strings, const char* visitorName)
{
    Ovek::SGxNodePtr inner = LoadScene(base);
    if (!inner) {
        boost::intrusive_ptr<Fendle::Image> image = LoadImage(base);
        boost::intrusive_ptr<Ovek::SGxSprite> sprite(new Ovek::SGxSprite(image.get()));
        // Only a sprite is placed at the position; a loaded scene keeps its own placement.
        sprite->setOffset(Vector3(position.x, position.y, 0.0f));
        inner = sprite;
    }
    boost::intrusive_ptr<Ovek::SGxColor> held(new Ovek::SGxColor(Ovek::Color(255, 255, 255, 255), inner.get()));
    ApplyStrings(held.get(), strings, visitorName);
    return held;
}

void SetAlpha(Ovek::SGxColor* node, float alpha)
{
    if (node == nullptr)
        return;
    Ovek::Color colour = node->color();
    // Converted first and clamped after: 0.5 gives 127, and 1.2 gives 306, which is cut to 255.
    colour.a = std::clamp(static_cast<int32_t>(alpha * 255.0f), 0, 255);
    node->setColor(colour);
}

} // namespace HeldPicture
