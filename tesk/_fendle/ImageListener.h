// Fendle::ImageListener: the watcher of one image or, registered globally, of every image.
#pragma once

#include "tesk/core/Listener.h"

namespace Fendle {

class Image;

// Every call comes under the image-list lock except OnImageNotice.
class ImageListener : public tesk::Listener<ImageListener> {
public:
    ~ImageListener() override = default;
    virtual void OnImageCreated(Image* image) {}
    virtual void OnImageNotice(Image* image) {}
    virtual void OnImageDestroyed(Image* image) {}
    virtual void OnImageChanged(Image* image) {}
};

} // namespace Fendle
