#include "HeifDecoder.h"

#include "IccTransform.h"

#include <libheif/heif.h>
#include <lcms2.h>

#include <limits>
#include <memory>
#include <new>

namespace {

// Neither side of an image may reach this (libheif checks it before taking memory, tiles
// of a grid included); the pixel limit then bounds the whole.
constexpr int MaxHeifSide = 32768;

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;

bool IsHeif(const QByteArray& data)
{
    if (data.size() < 12 || data.size() > std::numeric_limits<int>::max())
        return false;
    const auto bytes = reinterpret_cast<const uint8_t*>(data.constData());
    return heif_check_filetype(bytes, int(data.size())) == heif_filetype_yes_supported;
}

// The primary image's handle; the context must outlive it and data must outlive both.
Handle OpenPrimary(const QByteArray& data, Context* context)
{
    if (!IsHeif(data))
        return {};
    // Once per process, before the first context, whichever worker comes first.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    if (!initialised)
        return {};
    context->reset(heif_context_alloc());
    if (!*context)
        return {};
    heif_context_set_maximum_image_size_limit(context->get(), MaxHeifSide);
    heif_error error = heif_context_read_from_memory_without_copy(context->get(), data.constData(),
                                                                  size_t(data.size()), nullptr);
    if (error.code != heif_error_Ok)
        return {};
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(context->get(), &handle);
    if (error.code != heif_error_Ok || !handle)
        return {};
    Handle primary(handle);
    const qint64 width = heif_image_handle_get_width(handle);
    const qint64 height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0 || width >= MaxHeifSide || height >= MaxHeifSide
        || width * height > MaxHeifPixels)
        return {};
    return primary;
}

// An ICC profile for nclx primaries other than sRGB's (Display P3, BT.2020, ...), with the
// sRGB tone curve the pictures of phones and cameras use; empty where sRGB is meant already.
QByteArray ProfileOf(const heif_color_profile_nclx& nclx)
{
    if (nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5
        || nclx.color_primaries == heif_color_primaries_unspecified)
        return {};
    const cmsCIExyY white{nclx.color_primary_white_x, nclx.color_primary_white_y, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {nclx.color_primary_red_x, nclx.color_primary_red_y, 1.0},
        {nclx.color_primary_green_x, nclx.color_primary_green_y, 1.0},
        {nclx.color_primary_blue_x, nclx.color_primary_blue_y, 1.0},
    };
    if (white.x <= 0 || white.y <= 0)
        return {};
    const bool linear = nclx.transfer_characteristics == heif_transfer_characteristic_linear;
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = linear ? cmsBuildGamma(nullptr, 1.0) : cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    if (!curve)
        return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    QByteArray bytes;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

// The colour profile the image's pixels are in, as ICC; empty for sRGB or none.
QByteArray ColourProfile(const heif_image_handle* handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > size_t(std::numeric_limits<int>::max()))
            return {};
        QByteArray icc(qsizetype(size), '\0');
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return icc;
    }
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
    // Owned even with an error: unknown primaries are reported after the profile was made.
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> owned(nclx);
    if (error.code != heif_error_Ok || !nclx)
        return {};
    return ProfileOf(*nclx);
}

} // namespace

HeifHeader ReadHeifHeader(const QByteArray& data)
{
    HeifHeader h;
    Context context;
    const Handle handle = OpenPrimary(data, &context);
    if (!handle)
        return h;
    const auto bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const heif_brand2 brand = heif_read_main_brand(bytes, int(data.size()));
    const bool avif = brand == heif_fourcc_to_brand("avif") || brand == heif_fourcc_to_brand("avis");
    h.valid = true;
    h.width = heif_image_handle_get_width(handle.get());
    h.height = heif_image_handle_get_height(handle.get());
    h.format = avif ? QByteArrayLiteral("avif") : QByteArrayLiteral("heif");
    return h;
}

QImage DecodeHeif(const QByteArray& data)
{
    Context context;
    const Handle handle = OpenPrimary(data, &context);
    if (!handle)
        return {};
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options)
        return {};
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               options.get());
    const std::unique_ptr<heif_image, ImageFree> pixels(decoded);
    if (error.code != heif_error_Ok || !decoded)
        return {};
    if (heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8)
        return {};
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0 || stride < width * (alpha ? 4 : 3))
        return {};

    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = plane + qsizetype(y) * stride;
        uchar* to = image.scanLine(y);
        if (!alpha) {
            std::copy(from, from + qsizetype(width) * 3, to);
            continue;
        }
        // What shows through becomes the white of a page.
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            const unsigned a = from[3];
            for (int c = 0; c < 3; ++c)
                to[c] = uchar((from[c] * a + 255 * (255 - a) + 127) / 255);
        }
    }
    const QByteArray profile = ColourProfile(handle.get());
    if (!profile.isEmpty())
        ApplyRgbProfile(image, profile);
    return image;
}
