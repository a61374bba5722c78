// The developer lists (locations, levels): a widget made from a GUI resource whose child of
// id 0 is the list control the caller fills.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/ListWidget.h"
#include "tesk/_fendle/Widget.h"

// The widget of the GUI resource (null when the resource is missing or makes no widget);
// a missing resource, or one without its list, is a content error naming the resource;
// `list` is its list control, or null when it has none.
boost::intrusive_ptr<Fendle::Widget> CreateListLayout(const char* resourceId, Fendle::ListWidget*& list);
