// Ovek::emitter_shape_params: the size, ratio and mask an emitter shape is made from.
#pragma once

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

struct emitter_shape_params
{
    float width = 0.0f;
    float height = 0.0f;
    // Inner size over outer size.
    float ratio = 0.0f;
    nstd::string mask_path;
    boost::intrusive_ptr<Fendle::MemoryImage> mask;
};

} // namespace Ovek
