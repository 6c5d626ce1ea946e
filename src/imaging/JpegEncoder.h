#pragma once

#include <QByteArray>
#include <QImage>

// The one JPEG encoder of the program: baseline, 4:2:0, standard Huffman tables, 24-bit colour
// in sRGB. Every slide, photo and thumbnail goes through it, so files made from an image in
// memory and files saved by the image components are byte for byte the same.

// Brings any image to the form the encoder takes: 24-bit RGB (RGB888), colours converted to
// sRGB when the image carries another colour profile, alpha dropped.
QImage ToSrgb24Bits(const QImage& image);

// Encodes the image at quality 1..100 (clamped). Returns an empty array when the image is null
// or the encoder fails.
QByteArray EncodeJpeg(const QImage& image, int quality);
