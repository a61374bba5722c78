// VFS::ResMap: where content files look resources up by id, and the scope they resolve in.
#pragma once

#include <boost/any.hpp>

#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

namespace VFS {

// Answers a resource id with its loaded object in a type-erased value; empty when the
// map has no resource of that id.
class ResMap {
public:
    virtual ~ResMap() = default;
    virtual boost::any get(const nstd::string& id) = 0;
    // Whether the map declares a resource of that id, whether or not it loads: a content
    // file's id that it does not declare names nothing.
    virtual bool declares(const nstd::string& id) { return !get(id).empty(); }
};

// Where the relative paths and the ids of one resource resolve.
struct ResScope {
    ResMap* map = nullptr;
    tesk::vfs::Path folder;
};

} // namespace VFS
