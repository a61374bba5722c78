// ImageCont: one overlay picture of the photo effect and where it lies at the start.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/Image.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TVector2.h"

class ImageCont : public Ovek::GCRefable {
public:
    ImageCont(const TVector2<float>& position, boost::intrusive_ptr<Fendle::Image> picture)
        : pos(position), image(std::move(picture))
    {
    }

    TVector2<float> pos;
    boost::intrusive_ptr<Fendle::Image> image;  // none when it could not be loaded
};

using ImageContPtr = boost::intrusive_ptr<ImageCont>;
