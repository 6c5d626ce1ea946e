/*
 * Turns an image into JPEG bytes in memory. EncodeJpeg has ToSrgb24Bits bring the pixels to plain
 * sRGB RGB888, then Compress feeds them to libjpeg row by row. The libjpeg state sits in a
 * Compressor owned by EncodeJpeg, so it outlives a longjmp out of Compress. A step that fails
 * shows as a null image, false or an empty array.
 */
#include "JpegEncoder.h"

#include "ImageBands.h"
#include "JpegErrorManager.h"

#include <QColorSpace>

#include <algorithm>
#include <cstdlib>

QImage ToSrgb24Bits(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage result = image;
    const QColorSpace space = result.colorSpace();
    // An image without a valid colour space is taken as sRGB already.
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        // The projector knows only sRGB: apply the embedded profile instead of copying it.
        if (result.format() != QImage::Format_RGB32 && result.format() != QImage::Format_ARGB32)
            result = ConvertedInBands(result, QImage::Format_RGB32);
        if (!ConvertColourSpaceInBands(result, QColorSpace(QColorSpace::SRgb)))
            return {};
    }
    result = ConvertedInBands(result, QImage::Format_RGB888);
    // Nothing of the source's metadata travels on: the encoder writes pixels only.
    result.setColorSpace(QColorSpace());
    return result;
}

namespace {

// Everything libjpeg touches lives here, outside the function that calls setjmp.
struct Compressor {
    jpeg_compress_struct info{};
    JpegErrorManager errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;

    ~Compressor()
    {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool Compress(Compressor& c, const QImage& rgb, int quality)
{
    if (setjmp(c.errors.jump))
        return false;
    // The error manager must be in place before jpeg_create_compress, which can itself fail and
    // jump.
    c.info.err = InitJpegErrorManager(c.errors);
    jpeg_create_compress(&c.info);
    c.created = true;
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    c.info.image_width = JDIMENSION(rgb.width());
    c.info.image_height = JDIMENSION(rgb.height());
    c.info.input_components = 3;
    c.info.in_color_space = JCS_RGB;
    // Reads in_color_space and resets the other settings, so the input fields come before it,
    // quality and DCT method after.
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    c.info.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        // QImage pads its lines to four bytes, so each row is looked up by itself.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    const QImage rgb = ToSrgb24Bits(image);
    if (rgb.isNull() || rgb.width() > JPEG_MAX_DIMENSION || rgb.height() > JPEG_MAX_DIMENSION)
        return {};
    Compressor c;
    if (!Compress(c, rgb, std::clamp(quality, 1, 100)) || !c.buffer)
        return {};
    // Copies the bytes before c's destructor frees the buffer.
    return QByteArray(reinterpret_cast<const char*>(c.buffer), qsizetype(c.size));
}
