#include "PngDecoder.h"

#include "IccTransform.h"
#include "ImageLimits.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// No chunk (a profile, a text) may take more memory than this; a photo's are far smaller.
constexpr png_alloc_size_t MaxChunkBytes = 16 * 1024 * 1024;

// Everything libpng may jump out of lives here, not in locals that have destructors.
struct Reader {
    const QByteArray* data = nullptr;
    qsizetype position = 0;
    bool ranOut = false;       // the file ended before libpng had what it asked for
    bool rowsRead = false;     // every row of the picture is decoded
    bool cancelled = false;
    const WorkerStatusFlag* status = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QImage image;              // the picture as decoded (RGB888, or RGBA8888 with transparency)
    QImage flat;               // with transparency shown on white
    std::vector<uchar> row;
    QByteArray profile;

    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    const qsizetype left = r->data->size() - r->position;
    if (qsizetype(length) > left) {
        r->ranOut = true;
        png_error(png, "cut short");
    }
    std::memcpy(out, r->data->constData() + r->position, length);
    r->position += qsizetype(length);
}

[[noreturn]] void JumpOut(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// libpng's warnings (a bad checksum in a text chunk, an unknown profile) change no pixel.
void Quiet(png_structp, png_const_charp) {}

bool Start(Reader& r)
{
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, JumpOut, Quiet);
    if (!r.png)
        return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return false;
    png_set_read_fn(r.png, &r, ReadFromMemory);
    png_set_user_limits(r.png, MaxImageSide, MaxImageSide);
    png_set_chunk_malloc_max(r.png, MaxChunkBytes);
    return true;
}

// The bytes of pixel data (IDAT chunks) the file holds, as far as it goes.
qint64 PixelDataBytes(const QByteArray& d)
{
    qint64 total = 0;
    qint64 pos = 8;
    while (pos + 8 <= d.size()) {
        const qint64 length = qint64(uchar(d[pos])) << 24 | uchar(d[pos + 1]) << 16 | uchar(d[pos + 2]) << 8 | uchar(d[pos + 3]);
        if (d.mid(pos + 4, 4) == "IDAT")
            total += std::min(length, d.size() - pos - 8);
        if (d.mid(pos + 4, 4) == "IEND")
            break;
        pos += 12 + length;
    }
    return total;
}

// Deflate makes at most 1032 bytes of one: pixel data that cannot make the rows the header
// declares is cut short or damaged, and is refused before any memory is taken for the picture.
bool DataCanHoldRows(const QByteArray& d, png_uint_32 height, size_t rowBytes)
{
    constexpr qint64 MostBytesPerByte = 1032;
    const qint64 rows = qint64(height) * (qint64(rowBytes) + 1);   // each row starts with its filter
    return PixelDataBytes(d) >= rows / MostBytesPerByte;
}

// Looked at every 64 rows: a cancel ends the decode at once, as an error does.
void CheckCancel(Reader& r, png_uint_32 row)
{
    if (row % 64 == 0 && r.status && CancelRequested(*r.status)) {
        r.cancelled = true;
        png_longjmp(r.png, 1);
    }
}

inline uchar OnWhite(uchar colour, uchar alpha)
{
    return uchar((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

void FlattenRow(const uchar* rgba, uchar* rgb, int width)
{
    for (int x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        rgb[0] = OnWhite(rgba[0], rgba[3]);
        rgb[1] = OnWhite(rgba[1], rgba[3]);
        rgb[2] = OnWhite(rgba[2], rgba[3]);
    }
}

// Only plain C data and Reader's members change between the setjmp and a longjmp.
bool Decode(Reader& r, ImageFailure* failure)
{
    if (setjmp(png_jmpbuf(r.png)))
        return r.rowsRead && !r.cancelled;   // an error after the last row (no end chunk, say) leaves the picture whole
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    if (width == 0 || height == 0)
        return false;
    if (qint64(width) * height > MaxImagePixels) {
        *failure = ImageFailure::TooManyPixels;
        return false;
    }
    const int colourType = png_get_color_type(r.png, r.info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep iccData = nullptr;
    png_uint_32 iccSize = 0;
    if (!DataCanHoldRows(*r.data, height, png_get_rowbytes(r.png, r.info))) {
        *failure = ImageFailure::CutShort;
        return false;
    }
    const bool icc = png_get_iCCP(r.png, r.info, &name, &compression, &iccData, &iccSize) && iccData && iccSize > 0;
    if (icc && (colourType & PNG_COLOR_MASK_COLOR))
        r.profile = QByteArray(reinterpret_cast<const char*>(iccData), qsizetype(iccSize));
    double gamma = 0;
    if (!icc && !png_get_valid(r.png, r.info, PNG_INFO_sRGB) && png_get_gAMA(r.png, r.info, &gamma) && gamma > 0)
        png_set_gamma(r.png, PNG_DEFAULT_sRGB, gamma);

    png_set_expand(r.png);   // palettes, grey below 8 bits and transparency chunks to full samples
    png_set_scale_16(r.png);
    png_set_gray_to_rgb(r.png);
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const int channels = png_get_channels(r.png, r.info);
    if (png_get_bit_depth(r.png, r.info) != 8 || (channels != 3 && channels != 4)
        || png_get_rowbytes(r.png, r.info) != size_t(width) * channels)
        return false;
    const bool alpha = channels == 4;

    r.flat = QImage(int(width), int(height), QImage::Format_RGB888);
    if (r.flat.isNull())
        return false;
    if (alpha && passes == 1) {
        // Row by row: the transparent rows need no picture of their own.
        r.row.resize(size_t(width) * 4);
        for (png_uint_32 y = 0; y < height; ++y) {
            CheckCancel(r, y);
            png_read_row(r.png, r.row.data(), nullptr);
            FlattenRow(r.row.data(), r.flat.scanLine(int(y)), int(width));
        }
    } else {
        // Interlaced passes fill each row in turn; with transparency in a picture of its own.
        if (alpha) {
            r.image = QImage(int(width), int(height), QImage::Format_RGBA8888);
            if (r.image.isNull())
                return false;
        }
        QImage& target = alpha ? r.image : r.flat;
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                CheckCancel(r, y);
                png_read_row(r.png, target.scanLine(int(y)), nullptr);
            }
        }
        if (alpha) {
            for (png_uint_32 y = 0; y < height; ++y)
                FlattenRow(r.image.constScanLine(int(y)), r.flat.scanLine(int(y)), int(width));
            r.image = QImage();
        }
    }
    r.rowsRead = true;
    png_read_end(r.png, nullptr);
    return true;
}

} // namespace

bool LooksLikePng(const QByteArray& data)
{
    return data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

PngHeader ReadPngHeader(const QByteArray& data)
{
    PngHeader h;
    if (!LooksLikePng(data)) {
        h.failure = ImageFailure::NotAnImage;
        return h;
    }
    Reader r;
    r.data = &data;
    if (!Start(r))
        return h;
    if (setjmp(png_jmpbuf(r.png))) {
        h.failure = r.ranOut ? ImageFailure::CutShort : ImageFailure::Damaged;
        return h;
    }
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    if (width == 0 || height == 0) {
        h.failure = ImageFailure::Damaged;
        return h;
    }
    if (qint64(width) * height > MaxImagePixels) {
        h.failure = ImageFailure::TooManyPixels;
        return h;
    }
    h.valid = true;
    h.width = int(width);
    h.height = int(height);
    return h;
}

QImage DecodePng(const QByteArray& data, ImageFailure* failure, const WorkerStatusFlag* status)
{
    ImageFailure local = ImageFailure::Damaged;
    ImageFailure& why = failure ? *failure : local;
    why = ImageFailure::Damaged;
    if (!LooksLikePng(data)) {
        why = ImageFailure::NotAnImage;
        return {};
    }
    Reader r;
    r.data = &data;
    r.status = status;
    if (!Start(r))
        return {};
    if (!Decode(r, &why)) {
        if (r.cancelled)
            why = ImageFailure::Cancelled;
        else if (r.ranOut)
            why = ImageFailure::CutShort;
        return {};
    }
    QImage image = std::move(r.flat);
    if (!r.profile.isEmpty())
        ApplyRgbProfile(image, r.profile);
    return image;
}
