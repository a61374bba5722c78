// Resources named in content files: the common resource base, the kind factories and the value helpers.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <memory>

#include "tesk/_fendle/VfsResMap.h"
#include "tesk/core/nstd_string.h"

namespace Fendle {
class Font;
class Image;
}

namespace VFS {

class IOArchive;

// One resource of a "Resources" section: loaded on first use, then handed out as a value.
class BaseRes {
public:
    virtual ~BaseRes() = default;
    // The common keys "id", "path" and "local"; always true.
    virtual bool Read(IOArchive& ar);
    virtual bool Load(const ResScope& scope) = 0;
    virtual bool IsLoaded() const { return mLoaded; }
    virtual void Value(boost::any& out) = 0;

    nstd::string mId;
    nstd::string mPath;
    // The content file that declares it, for a name in it that names nothing.
    tesk::vfs::Path mNamedIn;
    // The line of the element that names it there (0 when unknown).
    int mLine = 0;
    bool mLocal = false;
    bool mLoaded = false;
};

using ResRef = std::shared_ptr<BaseRes>;

// Makes the resources of one kind; the chain of factories is searched newest first.
class ResFactory {
public:
    explicit ResFactory(const char* kind);
    ResFactory(const ResFactory&) = delete;
    ResFactory& operator=(const ResFactory&) = delete;
    virtual ~ResFactory();
    virtual ResRef Make() = 0;
    // A new resource of the kind named (ASCII letter case ignored), or none.
    static ResRef Create(const char* kind);
    // A new resource of the kind the archive's current section is (its name compared with each
    // kind through isTag, so that the kinds are what an element no kind takes may be), or none.
    static ResRef CreateFor(IOArchive& ar);

private:
    const char* mKind;
    ResFactory* mNext;
};

template <class T>
class TResFactory : public ResFactory {
public:
    using ResFactory::ResFactory;
    ResRef Make() override { return std::make_shared<T>(); }
};

// "!ref:" + id in a path names a resource of the map.
bool IsResRef(const nstd::string& path);
nstd::string ResRefId(const nstd::string& path);

// The image or font held in a value, whether it holds a counted or a plain pointer.
boost::intrusive_ptr<Fendle::Image> AnyToImage(const boost::any& value);
boost::intrusive_ptr<Fendle::Font> AnyToFont(const boost::any& value);
Fendle::Font* PlainFontOf(const boost::any& value);
boost::intrusive_ptr<Fendle::Image> ResolveImage(ResMap* map, const nstd::string& name);

} // namespace VFS
