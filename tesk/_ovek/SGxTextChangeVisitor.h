// SGxTextChangeVisitor: the walk that gives every text below a node one new text.
#pragma once

#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/core/nstd_string.h"

class SGxTextChangeVisitor : public Ovek::SGxSimpleVisitor {
public:
    explicit SGxTextChangeVisitor(const nstd::string& text) : mText(text) {}

    using Ovek::SGxSimpleVisitor::visit;
    void visit(Ovek::SGxText& node) override;

private:
    nstd::string mText;
};
