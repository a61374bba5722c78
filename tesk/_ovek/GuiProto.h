// Ovek::Gui::Proto: one node of a GUI prototype: position, size, text, widget type, state
// flags, typed properties and children, inheriting from a base prototype once bound.
#pragma once

#include <istream>
#include <memory>

#include <boost/any.hpp>
#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/VfsResSection.h"
#include "tesk/_ovek/GuiProps.h"
#include "tesk/core/Path.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/vector.h"

namespace Fendle {
class Widget;
}

namespace Ovek::Gui {

class Proto;
using ProtoRef = boost::intrusive_ptr<Proto>;

class Proto : public Props
{
public:
    // The tri-state flags: off, on, or not given.
    enum : unsigned { kOff = 0, kOn = 1, kNotGiven = 2 };

    Proto() = default;
    ~Proto() override;

    // Props binding, then the base prototype's inheritance and the children's binding.
    bool Bind(const VFS::ResScope& scope) override;
    bool Load(VFS::IOArchive& ar) override { return LoadAttributes(ar); }
    // A "Widget" child becomes a child prototype; other elements are properties.
    bool LoadChild(VFS::IOArchive& ar) override;
    // A value holding a counted reference to this prototype.
    virtual boost::any Value();
    virtual bool LoadAndBind(const VFS::ResScope& scope) { return Bind(scope); }

    bool LoadAttributes(VFS::IOArchive& ar);

    // The widget of the factory whose type name is the prototype's type; null when no
    // factory has that name.
    static boost::intrusive_ptr<Fendle::Widget> CreateWidget(Proto& proto);

    int mIndex = -1;
    Fendle::TPoint<int> mPos{-1, -1};
    Fendle::TPoint<int> mSize{-1, -1};
    nstd::string mText;
    nstd::string mType;
    nstd::string mProtoName;
    unsigned mFinger = kNotGiven;
    unsigned mDisable = kNotGiven;
    unsigned mVisible = kNotGiven;
    unsigned mFillBack = kNotGiven;
    unsigned mDrawFrame = kNotGiven;
    tesk::vector<ProtoRef> mChildren;
    // The "Resources" section of the file the prototype was read from, when it had one.
    std::shared_ptr<VFS::ResSection> mSection;

private:
    void InheritFrom(const Proto& base);
};

// Reads a prototype file (root "Widget", an optional "Resources" section, then the
// prototype element) into target, made when absent, and binds it with the file's section
// (owned by owner) and folder. False when nothing was loaded.
// malformed, when given, tells whether its reader reported the file (not XML, or markup read
// past that may have swallowed the widget).
bool LoadProtoFile(std::istream& stream, const tesk::vfs::Path& path, ProtoRef& target, VFS::ResMap* owner,
                   bool* malformed = nullptr);

} // namespace Ovek::Gui
