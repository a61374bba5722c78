// The first-match search walk.
#include "tesk/_ovek/SGxFindVisitor.h"

namespace Ovek {

void SGxFindVisitor::visitLinkChild(SGxLink& link)
{
    if (!mResult)
        SGxSimpleVisitor::visitLinkChild(link);
}

void SGxFindVisitor::found(SGxNode& node)
{
    if (!mResult)
        mResult = &node;
}

} // namespace Ovek
