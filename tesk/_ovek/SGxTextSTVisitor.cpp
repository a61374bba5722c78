// Texts below a node take their string-table texts.
#include "tesk/_ovek/SGxTextSTVisitor.h"

#include "tesk/_ovek/SGxText.h"

void SGxTextSTVisitor::visit(Ovek::SGxText& node)
{
    if (mTable)
        node.setText(mTable->Require(node.text()));
}
