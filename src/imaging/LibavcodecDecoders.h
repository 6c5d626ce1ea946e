#pragma once

struct heif_context;
struct heif_decoder_plugin;

// libheif decoder plugins that hand the coded pictures of HEIF and AVIF photos to libavcodec.

// The HEVC pictures of HEIF photos decoded by libavcodec, which takes about half the time of
// libheif's own decoder on a phone's photo. It hands libheif the planes as coded (YCbCr 4:2:0,
// 4:2:2, 4:4:4 or monochrome, 8 to 12 bits), as libheif's decoder does, so everything after the
// decode stays libheif's. One thread a picture: photos are decoded side by side already.
// A picture it cannot decode is an error of libheif's decode call; the caller then decodes
// again without it.
const heif_decoder_plugin& HevcDecoderPlugin();

// The same for the AV1 pictures of AVIF photos, through libavcodec's dav1d wrapper on one thread:
// libheif's own dav1d decoder starts a thread for every core for each picture, and its grid
// tiles do not keep to the decoder a decode asks for. Nothing where libavcodec or its AV1
// decoder is missing (libheif's own then decode). Register it with UseDecoderPlugin.
const heif_decoder_plugin* Av1DecoderPlugin();

// Makes plugin a decoder of this context only. False when libheif refuses.
// libavcodec is opened on first use; where it is missing, the context keeps libheif's decoder.
bool UseDecoderPlugin(heif_context* context, const heif_decoder_plugin& plugin);

// While it lives, pictures the plugins decode on this thread may have at most this many pixels
// (a damaged file's stream may declare a far larger picture than the file's image; the decoder
// would take gigabytes for it before the size is compared). 0: the pixel limit of every image.
class CodedPictureLimit {
public:
    explicit CodedPictureLimit(long long pixels);
    ~CodedPictureLimit();
    CodedPictureLimit(const CodedPictureLimit&) = delete;
    CodedPictureLimit& operator=(const CodedPictureLimit&) = delete;
    // Whether a picture was refused for its size since this limit was set.
    static bool Exceeded();
    // The pixels of the pictures the plugins decoded on this thread since this limit was set.
    static long long DecodedPixels();
};
