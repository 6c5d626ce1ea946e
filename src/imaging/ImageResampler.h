#pragma once

#include <QImage>
#include <QSize>

// Resizes with a Lanczos-3 filter. Plain smooth scaling after a shrinking JPEG decode leaves
// photos visibly soft; this keeps them as sharp as a full-resolution resize would. Separable:
// across each source row once, then down, in fixed point with 16-bit values two taps at a time
// (it keeps only as many filtered rows as the filter is tall, and takes about a third of the
// time of a float filter); within one level of the exact filter. Takes RGB888 or Grayscale8 and gives
// the same format; other formats are converted to RGB888 first.
QImage ResampleImage(const QImage& image, QSize size);

// The widest vector instructions the resampler takes: all the processor has (AVX2 on most of
// today's), unless held to those of older processors, so that a test on a new one runs their
// loops too. Every width gives the same bytes.
enum class ResamplerVectors { Widest, Ssse3, Sse2 };
void LimitResamplerVectors(ResamplerVectors limit);
