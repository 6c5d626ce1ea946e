#pragma once

#include "ImageFailure.h"

// What a decoder's header reader finds before any pixel is decoded: the picture's size, or why
// it cannot be read.
struct DecoderHeader {
    bool valid = false;
    int width = 0;
    int height = 0;
    ImageFailure failure = ImageFailure::Unknown;   // why, when not valid
};
