// Texts below a node take one given text.
#include "tesk/_ovek/SGxTextChangeVisitor.h"

#include "tesk/_ovek/SGxText.h"

void SGxTextChangeVisitor::visit(Ovek::SGxText& node) { node.setText(mText); }
