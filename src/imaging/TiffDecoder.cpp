#include "TiffDecoder.h"

#include "IccTransform.h"
#include "ImageLimits.h"

#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// No single buffer of libtiff's or ours may take more: a photo's strips and tiles are far
// smaller, and a file that asks for more is not a photo.
constexpr tmsize_t MaxTiffAllocation = 256LL * 1024 * 1024;

// The bytes of the file as libtiff reads them; it never writes.
struct MemoryFile {
    const QByteArray* data = nullptr;
    toff_t position = 0;
};

MemoryFile& FileOf(thandle_t handle)
{
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t ReadBytes(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile& file = FileOf(handle);
    const toff_t length = toff_t(file.data->size());
    if (size <= 0 || file.position >= length)
        return 0;
    const toff_t count = std::min(toff_t(size), length - file.position);
    std::memcpy(buffer, file.data->constData() + file.position, size_t(count));
    file.position += count;
    return tmsize_t(count);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile& file = FileOf(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = qint64(file.position);
    else if (whence == SEEK_END)
        base = qint64(file.data->size());
    else if (whence != SEEK_SET)
        return toff_t(-1);
    // An offset beyond the file is allowed, as for a file on disk: reading there gives nothing.
    const qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    file.position = toff_t(target);
    return file.position;
}

int CloseNothing(thandle_t)
{
    return 0;
}

toff_t SizeOf(thandle_t handle)
{
    return toff_t(FileOf(handle).data->size());
}

int MapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// libtiff's warnings and errors would fill the terminal (a thousand lines for one damaged
// file); the caller says in one line which file failed and why.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffClose>;

Tiff Open(MemoryFile& file)
{
    // What libtiff reports before it has a file of its own goes to its global handlers.
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return {};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    // "m": read through ReadBytes rather than map the bytes, which libtiff may reverse in place.
    TIFF* tiff = TIFFClientOpenExt("image", "rm", &file, ReadBytes, WriteNothing, Seek, CloseNothing, SizeOf,
                                   MapNothing, UnmapNothing, options);
    TIFFOpenOptionsFree(options);
    return Tiff(tiff);
}

struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    uint32_t rowsPerStrip = 0;
    int colours = 0;        // colour samples of a pixel before the extra ones
    int alpha = -1;         // the sample that holds transparency, or -1
    bool associated = false;   // colours already multiplied by the alpha
};

Layout ReadLayout(TIFF* tiff)
{
    Layout l;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &l.compression);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    l.tiled = TIFFIsTiled(tiff) != 0;
    if (l.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &l.tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &l.tileLength);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
    }
    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        l.colours = 1;
        break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        l.colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
        l.colours = inks == INKSET_CMYK ? 4 : 0;
        break;
    }
    default:
        break;
    }
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (l.colours > 0 && TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extra) {
        for (int i = 0; i < extraCount && l.colours + i < l.samples; ++i) {
            if (extra[i] == EXTRASAMPLE_ASSOCALPHA || extra[i] == EXTRASAMPLE_UNASSALPHA) {
                l.alpha = l.colours + i;
                l.associated = extra[i] == EXTRASAMPLE_ASSOCALPHA;
                break;
            }
        }
    }
    return l;
}

// Whether the samples are read here rather than through libtiff's RGBA reader, which takes 8 and
// 16 bits only, CMYK at 8 bits only, and turns CIELab to RGB without adapting its white.
// Palettes, YCbCr (JPEG-coded photos among them) and the rarer kinds go through libtiff's.
bool ReadsOwnSamples(const Layout& l)
{
    if (l.colours == 0 || l.samples < l.colours || l.compression == COMPRESSION_OJPEG)
        return false;
    const bool lab = l.photometric == PHOTOMETRIC_CIELAB || l.photometric == PHOTOMETRIC_ICCLAB;
    if (lab)
        return l.sampleFormat == SAMPLEFORMAT_UINT && (l.bits == 8 || l.bits == 16);
    if (l.sampleFormat == SAMPLEFORMAT_UINT)
        return l.bits >= 1 && l.bits <= 32;
    if (l.sampleFormat == SAMPLEFORMAT_IEEEFP)
        return l.bits == 16 || l.bits == 32 || l.bits == 64;
    return false;
}

// Whether every strip or tile lies inside the file: one that does not is a file cut short.
bool ChunksInside(TIFF* tiff, qint64 fileSize)
{
    const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error);
        if (error)
            return false;
        const uint64_t length = TIFFGetStrileByteCountWithErr(tiff, i, &error);
        if (error || offset > uint64_t(fileSize) || length > uint64_t(fileSize) - offset)
            return false;
    }
    return true;
}

// A floating-point sample, 0 to 1, as 0 to 255; outside (NaN too) clamped.
inline uchar To8(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 1 ? 255 : uchar(v * 255.0 + 0.5);
}

float HalfToFloat(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float v = exponent == 0  ? std::ldexp(float(mantissa), -24)
            : exponent == 31 ? (mantissa ? 0.0f : INFINITY)
                             : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (h & 0x8000) ? -v : v;
}

// One row of a plane's samples as libtiff decoded them: 16-, 32- and 64-bit samples in this
// machine's byte order, other depths packed from the highest bit.
class SampleRow {
public:
    SampleRow(const uchar* row, const Layout& l) : m_row(row), m_bits(l.bits), m_float(l.sampleFormat == SAMPLEFORMAT_IEEEFP) {}

    uint32_t Raw(qint64 index) const
    {
        switch (m_bits) {
        case 8: return m_row[index];
        case 16: {
            uint16_t v;
            std::memcpy(&v, m_row + 2 * index, 2);
            return v;
        }
        case 32: {
            uint32_t v;
            std::memcpy(&v, m_row + 4 * index, 4);
            return v;
        }
        default: {
            const qint64 bit = index * m_bits;
            uint64_t window = 0;
            const int bytes = int((bit % 8 + m_bits + 7) / 8);
            for (int i = 0; i < bytes; ++i)
                window = window << 8 | m_row[bit / 8 + i];
            const int unused = bytes * 8 - int(bit % 8) - m_bits;
            return uint32_t((window >> unused) & ((uint64_t(1) << m_bits) - 1));
        }
        }
    }

    // The sample brought to 0..255.
    uchar Value(qint64 index) const
    {
        if (m_float) {
            if (m_bits == 64) {
                double v;
                std::memcpy(&v, m_row + 8 * index, 8);
                return To8(v);
            }
            if (m_bits == 16)
                return To8(HalfToFloat(uint16_t(Raw(index))));
            float v;
            const uint32_t raw = Raw(index);
            std::memcpy(&v, &raw, 4);
            return To8(v);
        }
        if (m_bits == 8)
            return m_row[index];
        const uint64_t max = (uint64_t(1) << m_bits) - 1;
        return uchar((uint64_t(Raw(index)) * 255 + max / 2) / max);
    }

private:
    const uchar* m_row;
    int m_bits;
    bool m_float;
};

struct ColourConverters {
    cmsHTRANSFORM lab = nullptr;
    std::unique_ptr<CmykTransform> cmyk;
    ~ColourConverters()
    {
        if (lab)
            cmsDeleteTransform(lab);
    }
};

// The white the file's CIELab values are relative to (libtiff gives D50 when none is said).
cmsCIEXYZ LabWhite(TIFF* tiff)
{
    float* xy = nullptr;
    cmsCIEXYZ white = *cmsD50_XYZ();
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_WHITEPOINT, &xy) && xy && xy[0] > 0 && xy[1] > 0 && xy[0] + xy[1] < 1) {
        const cmsCIExyY xyY{xy[0], xy[1], 1.0};
        cmsxyY2XYZ(&white, &xyY);
    }
    return white;
}

// Lab relative to white, as Lab relative to D50 (the white of the transform below): the white
// of the file stays the white of the page.
cmsCIELab ToD50(const cmsCIELab& lab, const cmsCIEXYZ& white)
{
    cmsCIEXYZ xyz;
    cmsLab2XYZ(&white, &xyz, &lab);
    cmsCIEXYZ adapted;
    if (!cmsAdaptToIlluminant(&adapted, &white, cmsD50_XYZ(), &xyz))
        return lab;
    cmsCIELab d50;
    cmsXYZ2Lab(cmsD50_XYZ(), &d50, &adapted);
    return d50;
}

cmsHTRANSFORM LabToSrgb()
{
    // Relative to its white: L* 100 is the white of the page.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = lab && srgb
        ? cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0)
        : nullptr;
    if (lab)
        cmsCloseProfile(lab);
    if (srgb)
        cmsCloseProfile(srgb);
    return transform;
}

QByteArray IccProfile(TIFF* tiff)
{
    uint32_t size = 0;
    void* profile = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) || !profile || size == 0)
        return {};
    return QByteArray(static_cast<const char*>(profile), qsizetype(size));
}

// The pixels of one band of rows: the samples of each plane for those rows.
struct Band {
    int planes = 1;
    qint64 rowBytes = 0;      // of one plane's row
    uint32_t rows = 0;        // rows a band holds at most
    std::vector<uchar> bytes;

    uchar* Row(int plane, uint32_t row) { return bytes.data() + (qint64(plane) * rows + row) * rowBytes; }
};

// Decodes rows first .. first + count - 1 of every plane into band. False for a strip or tile
// that does not decode whole.
bool ReadBand(TIFF* tiff, const Layout& l, uint32_t first, uint32_t count, Band& band, std::vector<uchar>& tile)
{
    const int samplesInPlane = band.planes > 1 ? 1 : l.samples;
    for (int plane = 0; plane < band.planes; ++plane) {
        if (!l.tiled) {
            const uint32_t strip = TIFFComputeStrip(tiff, first, uint16_t(plane));
            const tmsize_t wanted = tmsize_t(count) * band.rowBytes;
            if (TIFFReadEncodedStrip(tiff, strip, band.Row(plane, 0), wanted) != wanted)
                return false;
            continue;
        }
        const qint64 tileRowBytes = (qint64(l.tileWidth) * l.bits * samplesInPlane + 7) / 8;
        for (uint32_t x = 0; x < l.width; x += l.tileWidth) {
            const qint64 bitOffset = qint64(x) * l.bits * samplesInPlane;
            if (bitOffset % 8)
                return false;
            const uint32_t index = TIFFComputeTile(tiff, x, first, 0, uint16_t(plane));
            if (TIFFReadEncodedTile(tiff, index, tile.data(), tmsize_t(tile.size())) != tmsize_t(tile.size()))
                return false;
            const qint64 offset = bitOffset / 8;
            const qint64 length = std::min(tileRowBytes, band.rowBytes - offset);
            for (uint32_t row = 0; row < count; ++row)
                std::memcpy(band.Row(plane, row) + offset, tile.data() + qint64(row) * tileRowBytes, size_t(length));
        }
    }
    return true;
}

inline uchar OnWhite(uchar colour, uchar alpha, bool associated)
{
    if (associated)
        return uchar(std::min(255, colour + 255 - alpha));
    return uchar((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

bool Cancelled(const WorkerStatusFlag* status, ImageFailure* failure)
{
    if (!status || !CancelRequested(*status))
        return false;
    *failure = ImageFailure::Cancelled;
    return true;
}

QImage DecodeOwnSamples(TIFF* tiff, const Layout& l, ImageFailure* failure, const WorkerStatusFlag* status)
{
    Band band;
    band.planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    band.rowBytes = (qint64(l.width) * l.bits * (band.planes > 1 ? 1 : l.samples) + 7) / 8;
    band.rows = l.tiled ? l.tileLength : std::min(l.rowsPerStrip, l.height);
    std::vector<uchar> tile;
    if (l.tiled) {
        if (l.tileWidth == 0 || l.tileLength == 0)
            return {};
        const tmsize_t tileSize = TIFFTileSize(tiff);
        if (tileSize <= 0 || tileSize > MaxTiffAllocation)
            return {};
        tile.resize(size_t(tileSize));
    }
    if (band.rows == 0 || band.rowBytes * band.rows * band.planes > MaxTiffAllocation)
        return {};
    band.bytes.assign(size_t(band.rowBytes * band.rows * band.planes), 0);

    const bool lab = l.photometric == PHOTOMETRIC_CIELAB || l.photometric == PHOTOMETRIC_ICCLAB;
    const bool cmyk = l.photometric == PHOTOMETRIC_SEPARATED;
    ColourConverters converters;
    if (lab && !(converters.lab = LabToSrgb()))
        return {};
    const QByteArray profile = IccProfile(tiff);
    if (cmyk && !profile.isEmpty()) {
        converters.cmyk = std::make_unique<CmykTransform>(profile, false);
        if (!converters.cmyk->IsValid())
            converters.cmyk.reset();
    }

    QImage image(int(l.width), int(l.height), QImage::Format_RGB888);
    if (image.isNull())
        return {};
    std::vector<cmsCIELab> labRow(lab ? l.width : 0);
    const cmsCIEXYZ labWhite = lab ? LabWhite(tiff) : *cmsD50_XYZ();
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    const bool adapt = std::abs(labWhite.X - d50->X) + std::abs(labWhite.Y - d50->Y) + std::abs(labWhite.Z - d50->Z) > 1e-3;
    std::vector<uchar> cmykRow(cmyk ? size_t(l.width) * 4 : 0);
    std::vector<uchar> alphaRow(l.alpha >= 0 ? l.width : 0);
    const bool white = l.photometric == PHOTOMETRIC_MINISWHITE;
    const bool iccLab = l.photometric == PHOTOMETRIC_ICCLAB;
    const double labScale = l.bits == 8 ? 1.0 : 256.0;
    for (uint32_t first = 0; first < l.height; first += band.rows) {
        const uint32_t count = std::min(band.rows, l.height - first);
        if (Cancelled(status, failure))
            return {};
        if (!ReadBand(tiff, l, first, count, band, tile)) {
            *failure = ImageFailure::Damaged;
            return {};
        }
        for (uint32_t r = 0; r < count; ++r) {
            uchar* out = image.scanLine(int(first + r));
            // Where sample s of pixel x is: its plane's row and its index in that row.
            const auto sample = [&](int s) { return SampleRow(band.Row(band.planes > 1 ? s : 0, r), l); };
            const auto at = [&](uint32_t x, int s) { return band.planes > 1 ? qint64(x) : qint64(x) * l.samples + s; };
            const SampleRow planes[4] = {sample(0), sample(std::min(1, l.samples - 1)),
                                         sample(std::min(2, l.samples - 1)), sample(std::min(3, l.samples - 1))};
            if (l.alpha >= 0) {
                const SampleRow alpha = sample(l.alpha);
                for (uint32_t x = 0; x < l.width; ++x)
                    alphaRow[x] = alpha.Value(at(x, l.alpha));
            }
            if (lab) {
                for (uint32_t x = 0; x < l.width; ++x) {
                    const uint32_t L = planes[0].Raw(at(x, 0));
                    uint32_t a = planes[1].Raw(at(x, 1));
                    uint32_t b = planes[2].Raw(at(x, 2));
                    const double max = l.bits == 8 ? 255.0 : 65535.0;
                    // CIELab keeps a* and b* signed, ICCLab offset by half the range.
                    const double offset = iccLab ? 128.0 * labScale : 0.0;
                    const auto signedValue = [&](uint32_t v) {
                        return l.bits == 8 ? double(iccLab ? int(v) : int(int8_t(v)))
                                           : double(iccLab ? int(v) : int(int16_t(v)));
                    };
                    const cmsCIELab value{L * 100.0 / max, (signedValue(a) - offset) / labScale,
                                          (signedValue(b) - offset) / labScale};
                    labRow[x] = adapt ? ToD50(value, labWhite) : value;
                }
                cmsDoTransform(converters.lab, labRow.data(), out, l.width);
            } else if (cmyk) {
                for (uint32_t x = 0; x < l.width; ++x) {
                    for (int s = 0; s < 4; ++s)
                        cmykRow[4 * x + s] = planes[s].Value(at(x, s));
                }
                if (converters.cmyk) {
                    converters.cmyk->Convert(cmykRow.data(), out, int(l.width));
                } else {
                    for (uint32_t x = 0; x < l.width; ++x) {
                        const int k = 255 - cmykRow[4 * x + 3];
                        for (int c = 0; c < 3; ++c)
                            out[3 * x + c] = uchar(((255 - cmykRow[4 * x + c]) * k + 127) / 255);
                    }
                }
            } else if (l.colours == 1) {
                for (uint32_t x = 0; x < l.width; ++x) {
                    const uchar v = planes[0].Value(at(x, 0));
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = white ? uchar(255 - v) : v;
                }
            } else if (l.bits == 8 && band.planes == 1 && l.samples == 3) {
                std::memcpy(out, band.Row(0, r), size_t(l.width) * 3);
            } else {
                for (uint32_t x = 0; x < l.width; ++x) {
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = planes[c].Value(at(x, c));
                }
            }
            if (l.alpha >= 0) {
                for (uint32_t x = 0; x < l.width; ++x) {
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = OnWhite(out[3 * x + c], alphaRow[x], l.associated);
                }
            }
        }
    }
    if (l.photometric == PHOTOMETRIC_RGB && !profile.isEmpty())
        ApplyRgbProfile(image, profile);
    return image;
}

// Through libtiff's RGBA reader, band by band, the rows as stored (the orientation is applied
// later, with the other formats').
QImage DecodeRgba(TIFF* tiff, const Layout& l, ImageFailure* failure, const WorkerStatusFlag* status)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) {
        *failure = ImageFailure::NotAnImage;
        return {};
    }
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageBegin(&reader, tiff, 1, message))
        return {};
    const struct End {
        TIFFRGBAImage* reader;
        ~End() { TIFFRGBAImageEnd(reader); }
    } end{&reader};
    if (reader.width != l.width || reader.height != l.height)
        return {};
    reader.orientation = ORIENTATION_TOPLEFT;
    reader.req_orientation = ORIENTATION_TOPLEFT;
    const uint32_t chunk = std::max<uint32_t>(1, l.tiled ? l.tileLength : std::min(l.rowsPerStrip, l.height));
    const uint32_t rows = std::max<uint32_t>(1, std::min<uint32_t>(l.height, ((256 + chunk - 1) / chunk) * chunk));
    if (qint64(rows) * l.width * 4 > MaxTiffAllocation)
        return {};
    std::vector<uint32_t> raster(size_t(rows) * l.width);
    QImage image(int(l.width), int(l.height), QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (uint32_t first = 0; first < l.height; first += rows) {
        const uint32_t count = std::min(rows, l.height - first);
        if (Cancelled(status, failure))
            return {};
        std::fill(raster.begin(), raster.end(), 0);
        reader.row_offset = int(first);
        reader.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader, raster.data(), l.width, count)) {
            *failure = ImageFailure::Damaged;
            return {};
        }
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t* in = raster.data() + qint64(r) * l.width;
            uchar* out = image.scanLine(int(first + r));
            for (uint32_t x = 0; x < l.width; ++x) {
                // Premultiplied: what shows through becomes white.
                const uchar a = uchar(TIFFGetA(in[x]));
                out[3 * x] = OnWhite(uchar(TIFFGetR(in[x])), a, true);
                out[3 * x + 1] = OnWhite(uchar(TIFFGetG(in[x])), a, true);
                out[3 * x + 2] = OnWhite(uchar(TIFFGetB(in[x])), a, true);
            }
        }
    }
    const QByteArray profile = IccProfile(tiff);
    if (!profile.isEmpty())
        ApplyRgbProfile(image, profile);
    return image;
}

TiffHeader Header(TIFF* tiff, qint64 fileSize)
{
    TiffHeader h;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)
        || width == 0 || height == 0) {
        h.failure = ImageFailure::Damaged;
        return h;
    }
    if (width > uint32_t(MaxImageSide) || height > uint32_t(MaxImageSide)
        || qint64(width) * height > MaxImagePixels) {
        h.failure = ImageFailure::TooManyPixels;
        return h;
    }
    if (!ChunksInside(tiff, fileSize)) {
        h.failure = ImageFailure::CutShort;
        return h;
    }
    h.valid = true;
    h.width = int(width);
    h.height = int(height);
    return h;
}

} // namespace

bool LooksLikeTiff(const QByteArray& data)
{
    return data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4))
        || data.startsWith(QByteArray("II+\0", 4)) || data.startsWith(QByteArray("MM\0+", 4));
}

TiffHeader ReadTiffHeader(const QByteArray& data)
{
    TiffHeader h;
    if (!LooksLikeTiff(data)) {
        h.failure = ImageFailure::NotAnImage;
        return h;
    }
    MemoryFile file{&data};
    const Tiff tiff = Open(file);
    if (!tiff) {
        h.failure = ImageFailure::Damaged;
        return h;
    }
    return Header(tiff.get(), data.size());
}

QImage DecodeTiff(const QByteArray& data, ImageFailure* failure, const WorkerStatusFlag* status)
{
    ImageFailure local = ImageFailure::Damaged;
    ImageFailure& why = failure ? *failure : local;
    why = ImageFailure::Damaged;
    if (!LooksLikeTiff(data)) {
        why = ImageFailure::NotAnImage;
        return {};
    }
    MemoryFile file{&data};
    const Tiff tiff = Open(file);
    if (!tiff)
        return {};
    const TiffHeader header = Header(tiff.get(), data.size());
    if (!header.valid) {
        why = header.failure;
        return {};
    }
    const Layout layout = ReadLayout(tiff.get());
    try {
        return ReadsOwnSamples(layout) ? DecodeOwnSamples(tiff.get(), layout, &why, status)
                                       : DecodeRgba(tiff.get(), layout, &why, status);
    } catch (const std::bad_alloc&) {
        why = ImageFailure::Unknown;
        return {};
    }
}
