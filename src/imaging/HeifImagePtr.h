#pragma once

#include <libheif/heif.h>

#include <memory>

// A decoded libheif picture, released with its owner.
struct HeifImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using HeifImagePtr = std::unique_ptr<heif_image, HeifImageRelease>;
