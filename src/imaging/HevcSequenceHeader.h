#pragma once

#include <QSize>

#include <cstddef>
#include <cstdint>

// The size of the pictures a HEVC sequence parameter set (NAL unit type 33, from its two-byte
// header on) declares, as coded: before the conformance window crops them, so never smaller
// than the picture shown. Invalid for another unit or one that cannot be read that far.
QSize HevcPictureSize(const uint8_t* unit, size_t size);
