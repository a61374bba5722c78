// Ovek::SGxNode: the base of scene nodes, walked by visitors and found by path.
#pragma once

#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

class SGxVisitor;
class SGxUserProps;

// A node does not know its parent: every walk starts at a root its owner holds. A node may
// be held by several parents and is then met once per path.
class SGxNode : public GCRefable {
public:
    // Calls the visitor's visit operation for the node's own class.
    virtual void accept(SGxVisitor& visitor) = 0;

    // The first node in walk order that the path reaches, or none. path receives the
    // channel name found, or the empty text when the path named no channel.
    SGxNode* findNode(nstd::string& path);
    // The first user-property node at or below the node the path reaches.
    SGxUserProps* findUserProps(const nstd::string& path);
};

using SGxNodePtr = boost::intrusive_ptr<SGxNode>;

} // namespace Ovek
