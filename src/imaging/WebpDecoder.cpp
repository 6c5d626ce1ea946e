#include "WebpDecoder.h"

#include "IccTransform.h"
#include "ImageLimits.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct DemuxDelete {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

WebPData DataOf(const QByteArray& data)
{
    return WebPData{reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

ImageFailure FailureOf(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA: return ImageFailure::CutShort;
    case VP8_STATUS_OUT_OF_MEMORY: return ImageFailure::Unknown;
    default: return ImageFailure::Damaged;
    }
}

// The largest power of two (up to 8) the picture can shrink by and still cover minimumSize.
int ShrinkFactor(int width, int height, QSize minimumSize)
{
    if (!minimumSize.isValid() || minimumSize.isEmpty())
        return 1;
    int factor = 1;
    while (factor < 8 && width / (factor * 2) >= minimumSize.width() && height / (factor * 2) >= minimumSize.height())
        factor *= 2;
    return factor;
}

inline uchar OnWhite(uchar premultiplied, uchar alpha)
{
    return uchar(std::min(255, premultiplied + 255 - alpha));
}

// Premultiplied RGBA rows as RGB888 on white.
QImage FlattenedRows(const uint8_t* rgba, int width, int height, qsizetype stride)
{
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rgba + y * stride;
        uchar* out = image.scanLine(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = OnWhite(in[0], in[3]);
            out[1] = OnWhite(in[1], in[3]);
            out[2] = OnWhite(in[2], in[3]);
        }
    }
    return image;
}

QImage DecodeStill(const QByteArray& data, const WebPBitstreamFeatures& features, QSize minimumSize,
                   ImageFailure* failure)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return {};
    const int factor = ShrinkFactor(features.width, features.height, minimumSize);
    if (factor > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = (features.width + factor - 1) / factor;
        config.options.scaled_height = (features.height + factor - 1) / factor;
    }
    const int width = factor > 1 ? config.options.scaled_width : features.width;
    const int height = factor > 1 ? config.options.scaled_height : features.height;
    const bool alpha = features.has_alpha != 0;
    // The decoder writes straight into the image; with transparency into a premultiplied
    // buffer first.
    QImage target(width, height, alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
    if (target.isNull())
        return {};
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target.bits();
    config.output.u.RGBA.stride = int(target.bytesPerLine());
    config.output.u.RGBA.size = size_t(target.sizeInBytes());
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        *failure = FailureOf(status);
        return {};
    }
    if (!alpha)
        return target;
    return FlattenedRows(target.constBits(), width, height, target.bytesPerLine());
}

QImage DecodeFirstFrame(const QByteArray& data, ImageFailure* failure)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return {};
    options.color_mode = MODE_rgbA;
    options.use_threads = 0;
    const WebPData webp = DataOf(data);
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(WebPAnimDecoderNew(&webp, &options));
    WebPAnimInfo info{};
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || !WebPAnimDecoderHasMoreFrames(decoder.get()))
        return {};
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas) {
        *failure = ImageFailure::Damaged;
        return {};
    }
    return FlattenedRows(canvas, int(info.canvas_width), int(info.canvas_height), qsizetype(info.canvas_width) * 4);
}

QByteArray IccProfile(const QByteArray& data)
{
    const WebPData webp = DataOf(data);
    const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&webp));
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG))
        return {};
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk))
        return {};
    QByteArray profile(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
    WebPDemuxReleaseChunkIterator(&chunk);
    return profile;
}

} // namespace

bool LooksLikeWebp(const QByteArray& data)
{
    return data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP";
}

WebpHeader ReadWebpHeader(const QByteArray& data)
{
    WebpHeader h;
    if (!LooksLikeWebp(data)) {
        h.failure = ImageFailure::NotAnImage;
        return h;
    }
    WebPBitstreamFeatures features;
    const VP8StatusCode status =
        WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), &features);
    if (status != VP8_STATUS_OK) {
        h.failure = FailureOf(status);
        return h;
    }
    if (features.width <= 0 || features.height <= 0) {
        h.failure = ImageFailure::Damaged;
        return h;
    }
    if (qint64(features.width) * features.height > MaxImagePixels) {
        h.failure = ImageFailure::TooManyPixels;
        return h;
    }
    h.valid = true;
    h.width = features.width;
    h.height = features.height;
    h.animated = features.has_animation != 0;
    return h;
}

QImage DecodeWebp(const QByteArray& data, QSize minimumSize, ImageFailure* failure)
{
    ImageFailure local = ImageFailure::Damaged;
    ImageFailure& why = failure ? *failure : local;
    why = ImageFailure::Damaged;
    const WebpHeader header = ReadWebpHeader(data);
    if (!header.valid) {
        why = header.failure;
        return {};
    }
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), &features) != VP8_STATUS_OK)
        return {};
    QImage image = features.has_animation ? DecodeFirstFrame(data, &why) : DecodeStill(data, features, minimumSize, &why);
    if (image.isNull())
        return {};
    const QByteArray profile = IccProfile(data);
    if (!profile.isEmpty())
        ApplyRgbProfile(image, profile);
    return image;
}
