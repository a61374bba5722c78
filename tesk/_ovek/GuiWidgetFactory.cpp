// The list of widget factories, its search by type name, and the common prototype attributes.
#include "tesk/_ovek/GuiWidgetFactory.h"

#include "tesk/_ovek/GuiProto.h"
#include "tesk/core/AsciiCase.h"

namespace Ovek::Gui {

namespace {

// Filled by static factory objects before the program runs; only read afterwards.
WidgetFactory* gFirstFactory = nullptr;

} // namespace

// The initialiser list reads the old head into mNext before the body replaces it, so the factory
// constructed last stands first.
WidgetFactory::WidgetFactory(const char* typeName) : mTypeName(typeName), mNext(gFirstFactory)
{
    gFirstFactory = this;
}

WidgetFactory::~WidgetFactory()
{
    // Walking the address of each link, not the factories, lets the head and an inner entry be
    // unlinked by the same assignment.
    for (WidgetFactory** link = &gFirstFactory; *link != nullptr; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            return;
        }
    }
}

// A hit rewrites the list: with A, B, C, finding C leaves C, A, B. Unlinking comes first, while
// mNext still holds the successor; a hit at the head ends up where it was.
WidgetFactory* WidgetFactory::Find(const char* typeName)
{
    for (WidgetFactory** link = &gFirstFactory; *link != nullptr; link = &(*link)->mNext) {
        WidgetFactory* factory = *link;
        if (!tesk::EqualsNoCase(factory->mTypeName, typeName))
            continue;
        *link = factory->mNext;
        factory->mNext = gFirstFactory;
        gFirstFactory = factory;
        return factory;
    }
    return nullptr;
}

const WidgetFactory* WidgetFactory::First()
{
    return gFirstFactory;
}

boost::intrusive_ptr<Fendle::Widget> Proto::CreateWidget(Proto& proto)
{
    WidgetFactory* factory = WidgetFactory::Find(proto.mType.c_str());
    return factory != nullptr ? factory->Create(proto) : nullptr;
}

void InitWidgetFromProto(const Proto& proto, Fendle::Widget& widget)
{
    widget.Resize(proto.mPos.x, proto.mPos.y, proto.mSize.x, proto.mSize.y);
    widget.mShowsFinger = proto.mFinger == Proto::kOn;
    widget.mDisabled = proto.mDisable == Proto::kOn;
    // A flag not given counts as visible, whereas finger and disabled need an explicit kOn.
    widget.mVisible = proto.mVisible != Proto::kOff;
    widget.mId = proto.mIndex;
}

} // namespace Ovek::Gui
