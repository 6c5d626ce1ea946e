#pragma once

// What every decoder of outside pictures promises, checked by its fuzz target: a picture it
// decodes is 24-bit RGB of the size its header reader found, and one decoded for a small box may
// shrink (by a power of two) but never below the box.

#include <QImage>
#include <QSize>

#include <cstdlib>

template <typename Header>
void CheckDecoded(const QImage& image, const Header& header, qint64 pixelLimit)
{
    if (image.isNull())
        return;
    if (!header.valid || image.format() != QImage::Format_RGB888 || image.width() != header.width
        || image.height() != header.height || qint64(image.width()) * image.height() > pixelLimit)
        std::abort();
}

template <typename Header>
void CheckShrunk(const QImage& shrunk, const Header& header, QSize box)
{
    if (shrunk.isNull())
        return;
    const bool reduced = shrunk.width() != header.width || shrunk.height() != header.height;
    if (!header.valid || shrunk.format() != QImage::Format_RGB888 || shrunk.width() > header.width
        || shrunk.height() > header.height || (reduced && (shrunk.width() < box.width() || shrunk.height() < box.height())))
        std::abort();
}
