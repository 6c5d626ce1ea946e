#include "LibavcodecDecoders.h"

#include "Av1SequenceHeader.h"
#include "HeifImagePtr.h"
#include "HevcSequenceHeader.h"
#include "ImageLimits.h"

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/pixdesc.h>
#include <libavutil/version.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace {

// libavcodec brings some sixty libraries of its own (encoders, drawing, sound): linked, every
// start of kvpx, the window and each office conversion paid about 60 ms of processor time for
// them. It is opened the first time a HEIC or AVIF picture is decoded instead, the version our
// headers describe; where it is missing, libheif's own decoders do the work.
struct Avcodec {
    decltype(&avcodec_find_decoder) findDecoder = nullptr;
    decltype(&avcodec_find_decoder_by_name) findDecoderByName = nullptr;
    decltype(&avcodec_alloc_context3) allocContext = nullptr;
    decltype(&avcodec_free_context) freeContext = nullptr;
    decltype(&avcodec_open2) open = nullptr;
    decltype(&avcodec_send_packet) sendPacket = nullptr;
    decltype(&avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_new_packet) newPacket = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&av_frame_alloc) frameAlloc = nullptr;
    decltype(&av_frame_free) frameFree = nullptr;
    decltype(&av_log_set_level) logSetLevel = nullptr;
    decltype(&av_pix_fmt_desc_get) pixFmtDescGet = nullptr;
    bool loaded = false;
};

const Avcodec& Av()
{
    // Opened once per process, by whichever worker comes first; never closed.
    static const Avcodec library = [] {
        Avcodec av;
        void* codec = ::dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* util = ::dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (!codec || !util)
            return av;
        bool all = true;
        const auto bind = [&all](void* from, const char* name, auto& function) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(from, name));
            all = all && function;
        };
        bind(codec, "avcodec_find_decoder", av.findDecoder);
        bind(codec, "avcodec_find_decoder_by_name", av.findDecoderByName);
        bind(codec, "avcodec_alloc_context3", av.allocContext);
        bind(codec, "avcodec_free_context", av.freeContext);
        bind(codec, "avcodec_open2", av.open);
        bind(codec, "avcodec_send_packet", av.sendPacket);
        bind(codec, "avcodec_receive_frame", av.receiveFrame);
        bind(codec, "av_packet_alloc", av.packetAlloc);
        bind(codec, "av_new_packet", av.newPacket);
        bind(codec, "av_packet_free", av.packetFree);
        bind(util, "av_frame_alloc", av.frameAlloc);
        bind(util, "av_frame_free", av.frameFree);
        bind(util, "av_log_set_level", av.logSetLevel);
        bind(util, "av_pix_fmt_desc_get", av.pixFmtDescGet);
        if (all) {
            // libavcodec's messages about damaged streams are not for the user.
            av.logSetLevel(AV_LOG_QUIET);
            av.loaded = true;
        }
        return av;
    }();
    return library;
}

// libheif keeps the message pointer: only texts with static storage.
heif_error Failure(const char* message)
{
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

heif_error Success()
{
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

struct CodecFree {
    void operator()(AVCodecContext* c) const { Av().freeContext(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { Av().packetFree(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { Av().frameFree(&f); }
};

// What libheif pushes for one picture. HEVC: the parameter sets of its hvcC box, then the
// picture's NAL units, each behind a 4-byte big-endian length. AV1: av1C's OBUs, then the
// picture's, as a stream of OBUs that carry their sizes.
struct Decoder {
    bool av1 = false;
    std::vector<uint8_t> units;
};

// The same NAL units behind start codes, as libavcodec reads a stream without a container,
// in a packet with the zeroed padding it reads past the end; nothing when a length overruns.
std::unique_ptr<AVPacket, PacketFree> AnnexB(const std::vector<uint8_t>& units)
{
    std::unique_ptr<AVPacket, PacketFree> packet(Av().packetAlloc());
    // A start code takes the place of each length: the size stays.
    if (!packet || units.empty() || units.size() > size_t(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        || Av().newPacket(packet.get(), int(units.size())) < 0)
        return {};
    static constexpr uint8_t startCode[4] = {0, 0, 0, 1};
    size_t at = 0;
    while (at < units.size()) {
        if (units.size() - at < 4)
            return {};
        const size_t length = size_t(units[at]) << 24 | size_t(units[at + 1]) << 16 | size_t(units[at + 2]) << 8
            | size_t(units[at + 3]);
        if (length == 0 || length > units.size() - at - 4)
            return {};
        std::memcpy(packet->data + at, startCode, 4);
        std::memcpy(packet->data + at + 4, units.data() + at + 4, length);
        at += 4 + length;
    }
    return packet;
}

// How libheif names a decoded picture's layout: planar YCbCr of one depth (8 to 12 bits, in
// the machine's order), each component in a plane of its own, or luma alone.
struct Layout {
    heif_colorspace colorspace = heif_colorspace_undefined;
    heif_chroma chroma = heif_chroma_undefined;
    int planes = 0;
    int bitDepth = 0;
    int chromaShiftX = 0;
    int chromaShiftY = 0;
};

bool LayoutOf(AVPixelFormat format, Layout* layout)
{
    const AVPixFmtDescriptor* d = Av().pixFmtDescGet(format);
    if (!d)
        return false;
    const uint64_t refused = AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL
        | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_BAYER | AV_PIX_FMT_FLAG_FLOAT;
    if ((d->flags & refused) != 0)
        return false;
    if (d->nb_components != 1 && d->nb_components != 3)
        return false;
    if (d->nb_components == 3 && !(d->flags & AV_PIX_FMT_FLAG_PLANAR))
        return false;
    const int depth = d->comp[0].depth;
    const bool bigEndian = (d->flags & AV_PIX_FMT_FLAG_BE) != 0;
    if (depth < 8 || depth > 12 || (depth > 8 && bigEndian != (std::endian::native == std::endian::big)))
        return false;
    for (int i = 0; i < d->nb_components; ++i) {
        const AVComponentDescriptor& c = d->comp[i];
        if (c.plane != i || c.depth != depth || c.shift != 0 || c.offset != 0 || c.step != (depth > 8 ? 2 : 1))
            return false;
    }
    layout->planes = d->nb_components;
    layout->bitDepth = depth;
    if (d->nb_components == 1) {
        layout->colorspace = heif_colorspace_monochrome;
        layout->chroma = heif_chroma_monochrome;
        return true;
    }
    layout->colorspace = heif_colorspace_YCbCr;
    layout->chromaShiftX = d->log2_chroma_w;
    layout->chromaShiftY = d->log2_chroma_h;
    if (d->log2_chroma_w == 1 && d->log2_chroma_h == 1)
        layout->chroma = heif_chroma_420;
    else if (d->log2_chroma_w == 1 && d->log2_chroma_h == 0)
        layout->chroma = heif_chroma_422;
    else if (d->log2_chroma_w == 0 && d->log2_chroma_h == 0)
        layout->chroma = heif_chroma_444;
    else
        return false;
    return true;
}

thread_local qint64 pictureLimit = 0;
thread_local bool pictureLimitExceeded = false;
thread_local qint64 picturePixelsDecoded = 0;

qint64 MostPicturePixels()
{
    return pictureLimit > 0 ? std::min<qint64>(pictureLimit, MaxHeifPixels) : MaxHeifPixels;
}

// The AV1 OBUs as they are, in a packet with the zeroed padding libavcodec reads past the end.
std::unique_ptr<AVPacket, PacketFree> Obus(const std::vector<uint8_t>& units)
{
    std::unique_ptr<AVPacket, PacketFree> packet(Av().packetAlloc());
    if (!packet || units.empty() || units.size() > size_t(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        || Av().newPacket(packet.get(), int(units.size())) < 0)
        return {};
    std::memcpy(packet->data, units.data(), units.size());
    return packet;
}

// The one picture of the stream. AV1 goes to libavcodec's dav1d wrapper, which passes the
// thread count on (its own AV1 decoder needs hardware).
std::unique_ptr<AVFrame, FrameFree> DecodePicture(const AVPacket& packet, bool av1)
{
    const AVCodec* codec = av1 ? Av().findDecoderByName("libdav1d") : Av().findDecoder(AV_CODEC_ID_HEVC);
    if (!codec)
        return {};
    std::unique_ptr<AVCodecContext, CodecFree> context(Av().allocContext(codec));
    if (!context)
        return {};
    context->thread_count = 1;
    // The picture is copied out row by row anyway: a crop at the left need not keep alignment.
    context->flags |= AV_CODEC_FLAG_UNALIGNED;
    context->max_pixels = MostPicturePixels();
    if (Av().open(context.get(), codec, nullptr) < 0)
        return {};
    if (Av().sendPacket(context.get(), &packet) < 0 || Av().sendPacket(context.get(), nullptr) < 0)
        return {};
    std::unique_ptr<AVFrame, FrameFree> frame(Av().frameAlloc());
    if (!frame || Av().receiveFrame(context.get(), frame.get()) < 0)
        return {};
    return frame;
}

// A frame's colour field as the number stored in it: libavcodec passes on what the stream codes
// (an AV1 stream any byte), also values its enumeration does not name and that may not be read
// as that enumeration.
template <typename Enum>
uint16_t StoredValue(const Enum& field)
{
    std::underlying_type_t<Enum> value;
    static_assert(sizeof value == sizeof field);
    std::memcpy(&value, &field, sizeof value);
    return uint16_t(value);
}

heif_error MakeImage(const AVFrame& frame, heif_image** out)
{
    Layout layout;
    if (!LayoutOf(AVPixelFormat(frame.format), &layout))
        return Failure("Picture layout not taken");
    const int width = frame.width;
    const int height = frame.height;
    if (width <= 0 || height <= 0 || qint64(width) * height > MostPicturePixels()) {
        pictureLimitExceeded = true;
        return Failure("Picture size out of range");
    }
    heif_image* created = nullptr;
    if (heif_image_create(width, height, layout.colorspace, layout.chroma, &created).code != heif_error_Ok || !created)
        return Failure("Out of memory");
    HeifImagePtr image(created);
    static constexpr heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int bytesPerSample = layout.bitDepth > 8 ? 2 : 1;
    for (int i = 0; i < layout.planes; ++i) {
        const int planeWidth = i == 0 ? width : AV_CEIL_RSHIFT(width, layout.chromaShiftX);
        const int planeHeight = i == 0 ? height : AV_CEIL_RSHIFT(height, layout.chromaShiftY);
        const size_t rowBytes = size_t(planeWidth) * size_t(bytesPerSample);
        if (!frame.data[i] || frame.linesize[i] < 0 || size_t(frame.linesize[i]) < rowBytes)
            return Failure("Picture plane missing");
        if (heif_image_add_plane(image.get(), channels[i], planeWidth, planeHeight, layout.bitDepth).code
            != heif_error_Ok)
            return Failure("Out of memory");
        int stride = 0;
        uint8_t* to = heif_image_get_plane(image.get(), channels[i], &stride);
        if (!to || stride < 0 || size_t(stride) < rowBytes)
            return Failure("Out of memory");
        for (int row = 0; row < planeHeight; ++row)
            std::memcpy(to + size_t(row) * size_t(stride), frame.data[i] + size_t(row) * size_t(frame.linesize[i]),
                        rowBytes);
    }
    // The colours the stream itself declares, as libheif's own decoder hands them on; a colr
    // box of the file takes their place.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    if (!nclx)
        return Failure("Out of memory");
    // Values outside H.273 stay unspecified, as with libheif's decoder.
    heif_nclx_color_profile_set_color_primaries(nclx, StoredValue(frame.color_primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, StoredValue(frame.color_trc));
    heif_nclx_color_profile_set_matrix_coefficients(nclx, StoredValue(frame.colorspace));
    nclx->full_range_flag = StoredValue(frame.color_range) == AVCOL_RANGE_JPEG;
    const heif_error set = heif_image_set_nclx_color_profile(image.get(), nclx);
    heif_nclx_color_profile_free(nclx);
    if (set.code != heif_error_Ok)
        return Failure("Out of memory");
    *out = image.release();
    return Success();
}

const char* PluginName()
{
    return "libavcodec HEVC";
}

int Supports(heif_compression_format format)
{
    // Above libheif's own decoders (100), for HEVC only.
    return format == heif_compression_HEVC ? 200 : 0;
}

heif_error NewDecoderFor(bool av1, void** decoder)
{
    *decoder = nullptr;
    if (!Av().loaded)
        return Failure("libavcodec not found");
    *decoder = new (std::nothrow) Decoder{av1, {}};
    return *decoder ? Success() : Failure("Out of memory");
}

heif_error NewDecoder(void** decoder)
{
    return NewDecoderFor(false, decoder);
}

const char* Av1PluginName()
{
    return "libavcodec AV1";
}

int Av1Supports(heif_compression_format format)
{
    // Above libheif's own decoders (dav1d's 150 included), for AV1 only.
    return format == heif_compression_AV1 ? 200 : 0;
}

heif_error NewAv1Decoder(void** decoder)
{
    return NewDecoderFor(true, decoder);
}

void FreeDecoder(void* decoder)
{
    delete static_cast<Decoder*>(decoder);
}

heif_error PushData(void* decoder, const void* data, size_t size)
{
    auto& units = static_cast<Decoder*>(decoder)->units;
    const auto bytes = static_cast<const uint8_t*>(data);
    try {
        units.insert(units.end(), bytes, bytes + size);
    } catch (const std::exception&) {
        return Failure("Out of memory");
    }
    return Success();
}

// Whether a parameter set among the units declares a picture larger than the limit.
bool DeclaresTooLarge(const std::vector<uint8_t>& units)
{
    size_t at = 0;
    while (units.size() - at >= 4) {
        const size_t length = size_t(units[at]) << 24 | size_t(units[at + 1]) << 16 | size_t(units[at + 2]) << 8
            | size_t(units[at + 3]);
        if (length > units.size() - at - 4)
            return false;
        const QSize size = HevcPictureSize(units.data() + at + 4, length);
        if (size.isValid() && qint64(size.width()) * size.height() > MostPicturePixels())
            return true;
        at += 4 + length;
    }
    return false;
}

// Whether the AV1 sequence header declares a picture larger than the limit.
bool Av1DeclaresTooLarge(const std::vector<uint8_t>& units)
{
    const qsizetype size = qsizetype(std::min<size_t>(units.size(), INT_MAX));
    const QSize coded = Av1MostCodedSize(QByteArray::fromRawData(reinterpret_cast<const char*>(units.data()), size));
    return coded.isValid() && qint64(coded.width()) * coded.height() > MostPicturePixels();
}

heif_error DecodeImage(void* decoder, heif_image** out)
{
    *out = nullptr;
    const Decoder& d = *static_cast<Decoder*>(decoder);
    if (d.av1 ? Av1DeclaresTooLarge(d.units) : DeclaresTooLarge(d.units)) {
        pictureLimitExceeded = true;
        return Failure("Picture size out of range");
    }
    const auto packet = d.av1 ? Obus(d.units) : AnnexB(d.units);
    if (!packet)
        return Failure("Damaged NAL units");
    const auto frame = DecodePicture(*packet, d.av1);
    if (!frame)
        return Failure("Picture not decoded");
    const heif_error made = MakeImage(*frame, out);
    if (made.code == heif_error_Ok)
        picturePixelsDecoded += qint64(frame->width) * frame->height;
    return made;
}

void SetStrictDecoding(void*, int)
{
}

constexpr heif_decoder_plugin Plugin = {
    3,   // plugin API version
    PluginName,
    nullptr,
    nullptr,
    Supports,
    NewDecoder,
    FreeDecoder,
    PushData,
    DecodeImage,
    SetStrictDecoding,
    "avcodec-hevc",
};

constexpr heif_decoder_plugin Av1Plugin = {
    3,   // plugin API version
    Av1PluginName,
    nullptr,
    nullptr,
    Av1Supports,
    NewAv1Decoder,
    FreeDecoder,
    PushData,
    DecodeImage,
    SetStrictDecoding,
    "avcodec-av1",
};

// Whether this libavcodec decodes AV1 in software.
bool HasAv1Decoder()
{
    static const bool has = Av().loaded && Av().findDecoderByName("libdav1d") != nullptr;
    return has;
}

} // namespace

const heif_decoder_plugin& HevcDecoderPlugin()
{
    return Plugin;
}

const heif_decoder_plugin* Av1DecoderPlugin()
{
    return HasAv1Decoder() ? &Av1Plugin : nullptr;
}

bool UseDecoderPlugin(heif_context* context, const heif_decoder_plugin& plugin)
{
    // Without libavcodec the context keeps libheif's own decoder.
    if (&plugin == &Plugin && !Av().loaded)
        return true;
    return heif_register_decoder(context, &plugin).code == heif_error_Ok;
}

CodedPictureLimit::CodedPictureLimit(long long pixels)
{
    pictureLimit = pixels;
    pictureLimitExceeded = false;
    picturePixelsDecoded = 0;
}

CodedPictureLimit::~CodedPictureLimit()
{
    pictureLimit = 0;
    pictureLimitExceeded = false;
    picturePixelsDecoded = 0;
}

long long CodedPictureLimit::DecodedPixels()
{
    return picturePixelsDecoded;
}

bool CodedPictureLimit::Exceeded()
{
    return pictureLimitExceeded;
}
