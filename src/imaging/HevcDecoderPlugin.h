#pragma once

struct heif_context;
struct heif_decoder_plugin;

// The HEVC pictures of HEIF photos decoded by libavcodec, which takes about half the time of
// libheif's own decoder on a phone's photo. It hands libheif the planes as coded (YCbCr 4:2:0,
// 4:2:2, 4:4:4 or monochrome, 8 to 12 bits), as libheif's decoder does, so everything after the
// decode stays libheif's. One thread a picture: photos are decoded side by side already.
// A picture it cannot decode is an error of libheif's decode call; the caller then decodes
// again without it.
const heif_decoder_plugin& HevcDecoderPlugin();

// Makes plugin the HEVC decoder of this context only (never AVIF's). False when libheif refuses.
// libavcodec is opened on first use; where it is missing, the context keeps libheif's decoder.
bool UseHevcDecoder(heif_context* context, const heif_decoder_plugin& plugin);

// While it lives, pictures the plugin decodes on this thread may have at most this many pixels
// (a damaged file's stream may declare a far larger picture than the file's image; the decoder
// would take gigabytes for it before the size is compared). 0: the pixel limit of every image.
class HevcPictureLimit {
public:
    explicit HevcPictureLimit(long long pixels);
    ~HevcPictureLimit();
    HevcPictureLimit(const HevcPictureLimit&) = delete;
    HevcPictureLimit& operator=(const HevcPictureLimit&) = delete;
    // Whether a picture was refused for its size since this limit was set.
    static bool Exceeded();
    // The pixels of the pictures decoded on this thread since this limit was set.
    static long long DecodedPixels();
};
