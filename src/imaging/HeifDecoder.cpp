#include "HeifDecoder.h"

#include "HeifImagePtr.h"
#include "HeifItems.h"
#include "LibavcodecDecoders.h"
#include "IccTransform.h"
#include "ShrunkYCbCr.h"

#include <libheif/heif.h>
#include <dlfcn.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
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
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;

heif_filetype_result FileTypeOf(const QByteArray& data)
{
    if (data.size() < 12 || data.size() > std::numeric_limits<int>::max())
        return heif_filetype_no;
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
}

// Files that may be HEIF: libheif is sure only of a few main brands and answers "maybe" for the
// common "mif1" (cameras and libheif itself write it); opening the file tells.
bool IsHeif(const QByteArray& data)
{
    const heif_filetype_result type = FileTypeOf(data);
    return type == heif_filetype_yes_supported || type == heif_filetype_maybe;
}

bool IsUnsupported(const heif_error& error)
{
    // libheif leaves out the items of a coding it does not know (AVC, JPEG 2000, uncompressed):
    // the primary item is then one that does not exist.
    return error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype
        || (error.code == heif_error_Invalid_input && error.subcode == heif_suberror_Nonexisting_item_referenced);
}

ImageFailure FailureOf(const heif_error& error)
{
    if (IsUnsupported(error))
        return ImageFailure::HeifKindUnsupported;
    return error.subcode == heif_suberror_End_of_data ? ImageFailure::CutShort : ImageFailure::Damaged;
}

// The primary image's handle; the context must outlive it and data must outlive both.
// hevcDecoder and av1Decoder, when given, decode the context's HEVC and AV1 pictures in place of
// libheif's own. Without a handle, *failure says why: NotAnImage for a file that is no HEIF at all.
Handle OpenPrimary(const QByteArray& data, Context* context, const heif_decoder_plugin* hevcDecoder = nullptr,
                   const heif_decoder_plugin* av1Decoder = nullptr, ImageFailure* failure = nullptr)
{
    ImageFailure local = ImageFailure::NotAnImage;
    ImageFailure& why = failure ? *failure : local;
    why = ImageFailure::NotAnImage;
    const heif_filetype_result type = FileTypeOf(data);
    if (type == heif_filetype_yes_unsupported) {
        why = ImageFailure::HeifKindUnsupported;   // an image sequence, say
        return {};
    }
    if (type != heif_filetype_yes_supported && type != heif_filetype_maybe)
        return {};
    // Once per process, before the first context, whichever worker comes first.
    static const bool initialised = [] {
        // libde265, libheif's own HEVC decoder, prints what it finds wrong in a stream; the
        // caller names the file and the reason instead.
        using DisableLogging = void (*)();
        if (const auto disable = reinterpret_cast<DisableLogging>(dlsym(RTLD_DEFAULT, "de265_disable_logging")))
            disable();
        return heif_init(nullptr).code == heif_error_Ok;
    }();
    why = ImageFailure::Unknown;
    if (!initialised)
        return {};
    context->reset(heif_context_alloc());
    if (!*context)
        return {};
    heif_context_set_maximum_image_size_limit(context->get(), MaxHeifSide);
    // The tiles of a grid one after another on the worker's own thread: the workers already
    // fill the cores, and each thread more takes memory of its own.
    heif_context_set_max_decoding_threads(context->get(), 0);
    if (hevcDecoder && !UseDecoderPlugin(context->get(), *hevcDecoder))
        return {};
    if (av1Decoder && !UseDecoderPlugin(context->get(), *av1Decoder))
        return {};
    heif_error error = heif_context_read_from_memory_without_copy(context->get(), data.constData(),
                                                                  size_t(data.size()), nullptr);
    if (error.code != heif_error_Ok) {
        why = FailureOf(error);
        return {};
    }
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(context->get(), &handle);
    if (error.code != heif_error_Ok || !handle) {
        why = error.code != heif_error_Ok ? FailureOf(error) : ImageFailure::Damaged;
        return {};
    }
    Handle primary(handle);
    const qint64 width = heif_image_handle_get_width(handle);
    const qint64 height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0) {
        why = ImageFailure::Damaged;
        return {};
    }
    if (width >= MaxHeifSide || height >= MaxHeifSide || width * height > MaxHeifPixels) {
        why = ImageFailure::TooManyPixels;
        return {};
    }
    // Pictures coded in a way this libheif has no decoder for (AVC, JPEG 2000, uncompressed)
    // have no bit depth it knows.
    if (heif_image_handle_get_luma_bits_per_pixel(handle) <= 0) {
        why = ImageFailure::HeifKindUnsupported;
        return {};
    }
    // A grid whose tiles are coded smaller than it lays them out leaves most of its canvas
    // unwritten; told apart before the canvas is taken. (HEVC pictures are also counted as they
    // decode: a stream may code a picture smaller than its parameter set says.)
    if (HeifGridTilesCodedSmaller(data)) {
        why = ImageFailure::Damaged;
        return {};
    }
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

// Decoding options; for AV1 pictures left to libheif's own decoders, the one that keeps to the
// calling thread: dav1d, libheif's first choice, starts a thread for every core for each picture
// (a batch of AVIF grids ran 166 at once). libheif 1.15 does not keep to it for a grid's tiles.
std::unique_ptr<heif_decoding_options, OptionsFree> DecodingOptions(bool av1)
{
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    static const bool haveAom = [] {
        const heif_decoder_descriptor* decoders[8] = {};
        const int count = heif_get_decoder_descriptors(heif_compression_AV1, decoders, 8);
        for (int i = 0; i < count; ++i) {
            if (qstrcmp(heif_decoder_descriptor_get_id_name(decoders[i]), "aom") == 0)
                return true;
        }
        return false;
    }();
    if (options && av1 && haveAom && options->version >= 4)
        options->decoder_id = "aom";
    return options;
}

bool IsAvif(const QByteArray& data)
{
    const auto bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const heif_brand2 brand = heif_read_main_brand(bytes, int(data.size()));
    return brand == heif_fourcc_to_brand("avif") || brand == heif_fourcc_to_brand("avis");
}

// Whether the file holds AV1 pictures: as its brands say, or as its items are, since libheif
// decodes those of a file that names no AV1 brand just the same.
bool HasAv1(const QByteArray& data)
{
    const auto bytes = reinterpret_cast<const uint8_t*>(data.constData());
    return IsAvif(data) || heif_has_compatible_brand(bytes, int(data.size()), "avif") == 1
        || heif_has_compatible_brand(bytes, int(data.size()), "avis") == 1 || HeifHasAv1Items(data);
}

} // namespace

HeifHeader ReadHeifHeader(const QByteArray& data)
{
    HeifHeader h;
    Context context;
    const Handle handle = OpenPrimary(data, &context, nullptr, nullptr, &h.failure);
    if (!handle)
        return h;
    h.valid = true;
    h.width = heif_image_handle_get_width(handle.get());
    h.height = heif_image_handle_get_height(handle.get());
    h.format = IsAvif(data) ? QByteArrayLiteral("avif") : QByteArrayLiteral("heif");
    h.bitDepth = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    return h;
}

namespace {

// A damaged file may code a picture of another size than the one it declares (and the limits
// were checked on): such a picture is not the photo.
bool HasHandleSize(const heif_image_handle* handle, int width, int height)
{
    return width == heif_image_handle_get_width(handle) && height == heif_image_handle_get_height(handle);
}

// Whether the library hands out the coded planes as they are. It gives YCbCr planes in BT.601
// at full range and converts others to that (through RGB, at full size): for those the RGB
// decode is the cheaper way.
bool PlanesAsCoded(const heif_image_handle* handle)
{
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> owned(nclx);
    if (error.code != heif_error_Ok || !nclx)
        return true;
    const int matrix = nclx->matrix_coefficients;
    return nclx->full_range_flag != 0
        && (matrix == heif_matrix_coefficients_ITU_R_BT_601_6 || matrix == heif_matrix_coefficients_unspecified
            || matrix == heif_matrix_coefficients_ITU_R_BT_470_6_System_B_G);
}

// The largest power of two (up to 8) the image can shrink by and still cover minimumSize;
// 1 when it cannot shrink.
int ShrinkFactor(int width, int height, QSize minimumSize)
{
    if (!minimumSize.isValid() || minimumSize.isEmpty())
        return 1;
    int factor = 1;
    while (factor < 8 && width / (factor * 2) >= minimumSize.width()
           && height / (factor * 2) >= minimumSize.height())
        factor *= 2;
    return factor;
}

// The image decoded by libheif in the form asked for; null when it fails or hands out another.
HeifImagePtr DecodeAs(const heif_image_handle* handle, heif_colorspace colorspace, heif_chroma chroma, bool av1)
{
    const std::unique_ptr<heif_decoding_options, OptionsFree> options = DecodingOptions(av1);
    if (!options)
        return {};
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, colorspace, chroma, options.get());
    HeifImagePtr owned(decoded);
    if (error.code != heif_error_Ok || !decoded || heif_image_get_colorspace(decoded) != colorspace
        || heif_image_get_chroma_format(decoded) != chroma)
        return {};
    return owned;
}

// A photo without transparency that is to shrink: decoded to its planes and averaged
// before the colour conversion. A null image when the planes are not what this path takes
// (the caller then decodes to RGB).
QImage DecodeShrunk(const heif_image_handle* handle, int factor, bool av1)
{
    const HeifImagePtr owned = DecodeAs(handle, heif_colorspace_YCbCr, heif_chroma_420, av1);
    const heif_image* decoded = owned.get();
    if (!decoded)
        return {};
    Planes420 planes;
    planes.bitDepth = heif_image_get_bits_per_pixel_range(decoded, heif_channel_Y);
    const int bytesPerSample = planes.bitDepth > 8 ? 2 : 1;
    planes.width = heif_image_get_width(decoded, heif_channel_Y);
    planes.height = heif_image_get_height(decoded, heif_channel_Y);
    if (!HasHandleSize(handle, planes.width, planes.height))
        return {};
    const int chromaWidth = (planes.width + 1) / 2;
    const int chromaHeight = (planes.height + 1) / 2;
    for (const heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
        const bool luma = channel == heif_channel_Y;
        if (heif_image_get_bits_per_pixel_range(decoded, channel) != planes.bitDepth
            || heif_image_get_bits_per_pixel(decoded, channel) != 8 * bytesPerSample
            || heif_image_get_width(decoded, channel) < (luma ? planes.width : chromaWidth)
            || heif_image_get_height(decoded, channel) < (luma ? planes.height : chromaHeight))
            return {};
    }
    planes.y = heif_image_get_plane_readonly(decoded, heif_channel_Y, &planes.yStride);
    planes.cb = heif_image_get_plane_readonly(decoded, heif_channel_Cb, &planes.cbStride);
    planes.cr = heif_image_get_plane_readonly(decoded, heif_channel_Cr, &planes.crStride);
    if (planes.bitDepth < 8 || planes.bitDepth > 16 || planes.yStride < planes.width * bytesPerSample
        || planes.cbStride < chromaWidth * bytesPerSample || planes.crStride < chromaWidth * bytesPerSample)
        return {};
    return ShrunkRgbFrom420(planes, factor, *YCbCrMatrixFor(heif_matrix_coefficients_ITU_R_BT_601_6, true));
}

// A grid without transparency that is to shrink. libheif pastes a grid's tiles into a canvas
// of RGB planes and turns that into any other form asked for at full size: a 100 MP grid took
// 1.4 GB as YCbCr planes, 1.1 GB as packed RGB, 0.6 GB as the canvas itself. Taken as it is
// built, the canvas is averaged down here.
QImage DecodeShrunkGrid(const heif_image_handle* handle, int factor, bool av1)
{
    const HeifImagePtr owned = DecodeAs(handle, heif_colorspace_RGB, heif_chroma_444, av1);
    const heif_image* decoded = owned.get();
    if (!decoded)
        return {};
    PlanesRgb planes;
    planes.bitDepth = heif_image_get_bits_per_pixel_range(decoded, heif_channel_R);
    const int bytesPerSample = planes.bitDepth > 8 ? 2 : 1;
    planes.width = heif_image_get_width(decoded, heif_channel_R);
    planes.height = heif_image_get_height(decoded, heif_channel_R);
    if (!HasHandleSize(handle, planes.width, planes.height))
        return {};
    for (const heif_channel channel : {heif_channel_R, heif_channel_G, heif_channel_B}) {
        if (heif_image_get_bits_per_pixel_range(decoded, channel) != planes.bitDepth
            || heif_image_get_bits_per_pixel(decoded, channel) != 8 * bytesPerSample
            || heif_image_get_width(decoded, channel) < planes.width
            || heif_image_get_height(decoded, channel) < planes.height)
            return {};
    }
    planes.r = heif_image_get_plane_readonly(decoded, heif_channel_R, &planes.rStride);
    planes.g = heif_image_get_plane_readonly(decoded, heif_channel_G, &planes.gStride);
    planes.b = heif_image_get_plane_readonly(decoded, heif_channel_B, &planes.bStride);
    const int rowBytes = planes.width * bytesPerSample;
    if (planes.bitDepth < 8 || planes.bitDepth > 16 || planes.rStride < rowBytes || planes.gStride < rowBytes
        || planes.bStride < rowBytes)
        return {};
    return ShrunkRgbFromPlanes(planes, factor);
}

QImage DecodeRgb(const heif_image_handle* handle, bool av1)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsFree> options = DecodingOptions(av1);
    if (!options)
        return {};
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               options.get());
    const HeifImagePtr pixels(decoded);
    if (error.code != heif_error_Ok || !decoded)
        return {};
    if (heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8)
        return {};
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!HasHandleSize(handle, width, height))
        return {};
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
    return image;
}

// The most pixels a coded picture of this image may have: its size as coded, turned either way,
// with room for the coding's alignment. (A grid's tiles are smaller.)
qint64 MostCodedPixels(const heif_image_handle* handle)
{
    const qint64 side = std::max({heif_image_handle_get_width(handle), heif_image_handle_get_height(handle),
                                  heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle)});
    return (side + 64) * (side + 64);
}

// What the file's boxes say of its pictures, read once for every decode of it.
struct Coding {
    bool grid = false;   // the primary item is a grid of tiles
    bool av1 = false;    // AV1-coded pictures (AVIF)
};

Coding CodingOf(const QByteArray& data)
{
    return Coding{HeifPrimaryItemType(data) == "grid", HasAv1(data)};
}

QImage DecodePrimary(const QByteArray& data, const Coding& coding, QSize minimumSize,
                     const heif_decoder_plugin* hevcDecoder, const heif_decoder_plugin* av1Decoder,
                     bool* final = nullptr)
{
    Context context;
    const Handle handle = OpenPrimary(data, &context, hevcDecoder, av1Decoder);
    if (!handle)
        return {};
    const CodedPictureLimit limit(MostCodedPixels(handle.get()));
    // A grid or overlay declares its canvas apart from the image's size: no canvas larger
    // than the image itself (libheif would take it as declared).
    heif_context_set_maximum_image_size_limit(context.get(), int(std::sqrt(double(MostCodedPixels(handle.get())))));
    const int factor = ShrinkFactor(heif_image_handle_get_width(handle.get()),
                                    heif_image_handle_get_height(handle.get()), minimumSize);
    const bool opaque = heif_image_handle_has_alpha_channel(handle.get()) == 0;
    const bool grid = coding.grid;
    const bool planar = factor > 1 && opaque && !grid && PlanesAsCoded(handle.get());
    const bool av1 = coding.av1 && !av1Decoder;   // AV1 left to libheif's decoders
    QImage image = planar ? DecodeShrunk(handle.get(), factor, av1)
        : factor > 1 && opaque && grid ? DecodeShrunkGrid(handle.get(), factor, av1)
                                       : QImage();
    if (image.isNull() && !CodedPictureLimit::Exceeded())
        image = DecodeRgb(handle.get(), av1);
    // The coded pictures must cover the image: a grid whose tiles are coded smaller than it says
    // leaves most of its canvas as libheif allocated it, never written.
    const qint64 coded = CodedPictureLimit::DecodedPixels();
    const qint64 area = qint64(heif_image_handle_get_ispe_width(handle.get())) * heif_image_handle_get_ispe_height(handle.get());
    const bool uncovered = !image.isNull() && coded > 0 && coded < area;
    if (image.isNull() || uncovered) {
        // Neither is the fault of the decoder: libheif's own would do no better.
        if (final)
            *final = uncovered || CodedPictureLimit::Exceeded();
        return {};
    }
    const QByteArray profile = ColourProfile(handle.get());
    if (!profile.isEmpty())
        ApplyRgbProfile(image, profile);
    return image;
}

} // namespace

QImage DecodeHeif(const QByteArray& data, QSize minimumSize)
{
    return DecodeHeifWith(data, minimumSize, &HevcDecoderPlugin(), Av1DecoderPlugin());
}

QImage DecodeHeifWith(const QByteArray& data, QSize minimumSize, const heif_decoder_plugin* hevcDecoder,
                      const heif_decoder_plugin* av1Decoder)
{
    const Coding coding = CodingOf(data);
    bool final = false;
    QImage image = DecodePrimary(data, coding, minimumSize, hevcDecoder, av1Decoder, &final);
    // A photo the faster decoders cannot take (a picture layout or stream they refuse) still
    // comes through libheif's own. A stream that declares a picture far larger than its image
    // would take gigabytes there too, and pictures that do not cover the image would not cover
    // it there either. Nor an AVIF grid: libheif would give its tiles to the same dav1d, with a
    // thread for every core and its complaints about the stream on stderr.
    const bool av1Grid = av1Decoder && coding.av1 && coding.grid;
    if (image.isNull() && (hevcDecoder || av1Decoder) && !final && !av1Grid && IsHeif(data))
        image = DecodePrimary(data, coding, minimumSize, nullptr, nullptr);
    return image;
}
