// Ovek::SGxFindVisitor: a walk that stops at the first node it is looking for.
#pragma once

#include "tesk/_ovek/SGxSimpleVisitor.h"

namespace Ovek {

class SGxFindVisitor : public SGxSimpleVisitor {
public:
    SGxNode* result() const { return mResult; }
    void visitLinkChild(SGxLink& link) override;

protected:
    void found(SGxNode& node);

private:
    SGxNode* mResult = nullptr;
};

// Finds the first node of class T in a depth-first walk: a link before its child, the
// children of a group in order.
template <class T>
class SGxFindVisitorT : public SGxFindVisitor {
public:
    using SGxFindVisitor::visit;
    void visit(T& node) override { found(node); }
    T* result() const { return static_cast<T*>(SGxFindVisitor::result()); }
};

} // namespace Ovek
