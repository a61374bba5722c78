// Ovek::Gui::Props: a set of typed GUI properties (colours, flags, paths, texts, resources)
// that may inherit from a parent set, bound once to the file it came from.
#pragma once

#include <boost/any.hpp>
#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/VfsResIO.h"
#include "tesk/_fendle/VfsResMap.h"
#include "tesk/core/Color.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"
#include "tesk/misc/AnyProperties.h"

namespace Fendle {
class Font;
class Image;
}
namespace VFS {
class IOArchive;
}

namespace Ovek::Gui {

class Props : public GCRefable
{
public:
    Props();
    ~Props() override;

    // Once per object: finds the parent set named by "props", loads the resources and makes
    // the paths absolute. Later calls only count.
    virtual bool Bind(const VFS::ResScope& scope);
    // Reads "props" and the property elements of the archive's current section.
    virtual bool Load(VFS::IOArchive& ar);
    // Reads one property element (the archive stands in it); others are skipped.
    virtual bool LoadChild(VFS::IOArchive& ar);

    // The value of key here or in the parent chain; null when absent.
    const boost::any* Find(const char* key) const;
    // Readers of a found value: each gives false (or null) when the value is absent or of
    // another type.
    bool FindColor(const char* key, Color& out) const;
    bool FindUnsigned(const char* key, unsigned& out) const;
    bool FindString(const char* key, nstd::string& out) const;
    boost::intrusive_ptr<Fendle::Image> FindImage(const char* key) const;
    boost::intrusive_ptr<Fendle::Font> FindFont(const char* key) const;

    int mBindCount = 0;
    nstd::string mPropsName;
    boost::intrusive_ptr<Props> mParent;
    AnyProperties mProperties;

protected:
    // Reads the children of the current section, each through LoadChild.
    void LoadChildren(VFS::IOArchive& ar);

private:
    void BindProperties(const VFS::ResScope& scope);
};

// The Props or Proto held in a value, as a Props; null for anything else.
boost::intrusive_ptr<Props> AnyToProps(const boost::any& value);

} // namespace Ovek::Gui
