// A developer list's widget from its GUI resource.
#include "Gui/ListLayout.h"

#include "Events/ContentError.h"
#include "tesk/_fendle/ResourceManager.h"
#include "sqwrap/GuiGroupFactory.h"
#include "tesk/_ovek/GuiRes.h"

namespace {

// The list control inside a developer list's layout.
constexpr int kListControl = 0;

} // namespace

boost::intrusive_ptr<Fendle::Widget> CreateListLayout(const char* resourceId, Fendle::ListWidget*& list)
{
    // The layout's group and list come from their factories, which join the program here.
    static const bool factoriesLinked = Ovek::Gui::GroupFactory::Linked();
    (void)factoriesLinked;
    list = nullptr;
    boost::intrusive_ptr<Fendle::Widget> widget;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    Ovek::Gui::Proto* proto =
        resources != nullptr ? Ovek::Gui::FindResource(resources->FindRes(resourceId, Ovek::Gui::Res::Kind())) : nullptr;
    if (proto == nullptr) {
        ReportContentError(nstd::string("List layout ") + resourceId +
                           ": no such Gui.Widget entry in the resource manifest, or it did not load");
        return widget;
    }
    widget = Ovek::Gui::Proto::CreateWidget(*proto);
    if (widget)
        list = dynamic_cast<Fendle::ListWidget*>(widget->FindWidget(kListControl));
    if (list == nullptr)
        ReportContentError(nstd::string("List layout ") + resourceId + ": no List widget with idx 0 in it");
    return widget;
}
