// Ovek::Gui::Res: the "Gui.Widget" entries of resource manifests, each a loaded prototype.
#pragma once

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/GuiProto.h"

namespace Ovek::Gui {

class Res : public Fendle::ResourceManager::BaseRes
{
public:
    Res() : BaseRes(Kind()) {}

    // The kind number of "Gui.Widget" (10, taken at start-up before any other new kind).
    static int Kind();
    // Makes sure the registrations of this file are part of the program.
    static bool Linked();

    // "!ref:" + id shares another entry's prototype; else the file at the path (".xml"
    // appended unless present) is read and bound.
    bool Load(Fendle::ResourceManager::LoadContext& context) override;
    void Unload() override;
    boost::any Value() override { return mProto; }
    const tesk::NameKind* PathKind() const override { return &Fendle::kLayoutFile; }

    ProtoRef mProto;
};

// The prototype of a "Gui.Widget" entry; null for an entry of another kind.
Proto* FindResource(Fendle::ResourceManager::BaseRes* entry);

} // namespace Ovek::Gui
