// The factory chain of content-file resources, their common keys and the value helpers.
#include "tesk/_fendle/VfsResIO.h"

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Image.h"
#include "tesk/core/AsciiCase.h"
#include "tesk/core/VfsSerialize.h"

namespace VFS {

namespace {

ResFactory*& ChainHead()
{
    static ResFactory* head = nullptr;
    return head;
}

constexpr const char* kRefPrefix = "!ref:";
constexpr size_t kRefPrefixLength = 5;

} // namespace

ResFactory::ResFactory(const char* kind) : mKind(kind), mNext(ChainHead()) { ChainHead() = this; }

// Factories are static objects and go in reverse order of construction.
ResFactory::~ResFactory() { ChainHead() = mNext; }

ResRef ResFactory::Create(const char* kind)
{
    for (ResFactory* factory = ChainHead(); factory; factory = factory->mNext)
        if (tesk::CompareNoCase(nstd::string(factory->mKind), nstd::string(kind)) == 0)
            return factory->Make();
    return nullptr;
}

ResRef ResFactory::CreateFor(IOArchive& ar)
{
    for (ResFactory* factory = ChainHead(); factory; factory = factory->mNext)
        if (ar.isTag(factory->mKind))
            return factory->Make();
    return nullptr;
}

bool BaseRes::Read(IOArchive& ar)
{
    mNamedIn = ar.File();
    mLine = ar.Line();
    // The resource's own id, and its file (or "!ref:" and an id of the map around): looked up
    // when the resource is loaded.
    SerializeNameAttr(ar, "id", tesk::kText, mId);
    SerializeNameAttr(ar, "path", tesk::kText, mPath);
    mLocal = SerializeFlagAttr(ar, "local", mLocal);
    return true;
}

bool IsResRef(const nstd::string& path) { return path.StartsWith(kRefPrefix); }
nstd::string ResRefId(const nstd::string& path) { return path.SubString(kRefPrefixLength); }

boost::intrusive_ptr<Fendle::Image> AnyToImage(const boost::any& value)
{
    if (auto* counted = boost::any_cast<boost::intrusive_ptr<Fendle::Image>>(&value))
        return *counted;
    if (auto* plain = boost::any_cast<Fendle::Image*>(&value))
        return *plain;
    return nullptr;
}

boost::intrusive_ptr<Fendle::Font> AnyToFont(const boost::any& value)
{
    if (auto* counted = boost::any_cast<boost::intrusive_ptr<Fendle::Font>>(&value))
        return *counted;
    return PlainFontOf(value);
}

Fendle::Font* PlainFontOf(const boost::any& value)
{
    if (auto* counted = boost::any_cast<boost::intrusive_ptr<Fendle::Font>>(&value))
        return counted->get();
    auto* plain = boost::any_cast<Fendle::Font*>(&value);
    return plain ? *plain : nullptr;
}

boost::intrusive_ptr<Fendle::Image> ResolveImage(ResMap* map, const nstd::string& name)
{
    return map ? AnyToImage(map->get(name)) : nullptr;
}

} // namespace VFS
