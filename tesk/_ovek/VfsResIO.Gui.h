// Prototype ("Widget") and property-set ("Props") resources inside content files.
#pragma once

#include "tesk/_fendle/VfsResIO.h"
#include "tesk/_ovek/GuiProto.h"

namespace VFS {

class GuiProtoRes : public BaseRes
{
public:
    // Makes sure the factories of this file are part of the program.
    static bool Linked();
    // The common keys; an element with content is an inline prototype.
    bool Read(IOArchive& ar) override;
    // Without an inline prototype, the file at the path (joined to the scope's folder,
    // ".xml" appended unless present) is read; then the prototype is bound.
    bool Load(const ResScope& scope) override;
    void Value(boost::any& out) override { out = mProto; }

    Ovek::Gui::ProtoRef mProto;
};

class GuiPropsRes : public BaseRes
{
public:
    // The common keys; an element with content holds the property set.
    bool Read(IOArchive& ar) override;
    bool Load(const ResScope& scope) override;
    void Value(boost::any& out) override { out = mProps; }

    boost::intrusive_ptr<Ovek::Gui::Props> mProps;
};

} // namespace VFS
