#include "JpegDecoder.h"

#include "IccTransform.h"
#include "JpegErrorManager.h"

#include <QColorSpace>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr long MaxDecoderMemory = 512L * 1024 * 1024;

// libjpeg calls this between rows of every pass, the reading of a progressive file's scans
// included: the one place where a decode that goes on too long can be stopped.
struct ProgressWatch {
    jpeg_progress_mgr pub;   // first: libjpeg hands back a pointer to it
    const WorkerStatusFlag* status = nullptr;
    std::jmp_buf* jump = nullptr;
    bool tooManyScans = false;
    bool cancelled = false;
};

[[noreturn]] void StopDecode(ProgressWatch& watch)
{
    std::longjmp(*watch.jump, 1);
}

void WatchProgress(j_common_ptr info)
{
    auto* watch = reinterpret_cast<ProgressWatch*>(info->progress);
    // Every scan of a progressive file is decoded over the whole picture, however little it
    // holds: a few bytes repeated make minutes of work.
    if (info->is_decompressor
        && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxJpegScans) {
        watch->tooManyScans = true;
        StopDecode(*watch);
    }
    if (watch->status && CancelRequested(*watch->status)) {
        watch->cancelled = true;
        StopDecode(*watch);
    }
}

struct Decompressor {
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    bool created = false;
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    QImage image;                  // here rather than in Decode(): a longjmp skips destructors
    bool tooManyPixels = false;
    ProgressWatch progress;
    std::vector<JSAMPLE> cmykRow;
    std::unique_ptr<CmykTransform> printingProfile;

    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&info);
        std::free(icc);
    }
};

// The smallest n/8 (n = 1..8) at which the decoder's output still covers minimumSize.
unsigned int ScaleEighths(JDIMENSION width, JDIMENSION height, QSize minimumSize)
{
    if (!minimumSize.isValid() || minimumSize.isEmpty())
        return 8;
    for (unsigned int n = 1; n < 8; ++n) {
        const qint64 w = (qint64(width) * n + 7) / 8;
        const qint64 h = (qint64(height) * n + 7) / 8;
        if (w >= minimumSize.width() && h >= minimumSize.height())
            return n;
    }
    return 8;
}

inline uchar Mul255(int a, int b)
{
    const int t = a * b + 128;
    return uchar((t + (t >> 8)) >> 8);
}

// Everything that libjpeg may jump out of lives in Decompressor or in plain locals that are not
// changed after setjmp.
bool Decode(Decompressor& d, const QByteArray& data, QSize minimumSize)
{
    if (setjmp(d.errors.jump))
        return false;
    d.info.err = InitJpegErrorManager(d.errors);
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.progress.pub.progress_monitor = WatchProgress;
    d.progress.jump = &d.errors.jump;
    d.info.progress = &d.progress.pub;
    d.info.mem->max_memory_to_use = MaxDecoderMemory;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (qint64(d.info.image_width) * d.info.image_height > MaxJpegSourcePixels) {
        d.tooManyPixels = true;
        return false;
    }

    QImage::Format format = QImage::Format_RGB888;
    bool cmyk = false;
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.info.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        d.info.out_color_space = JCS_EXT_RGB;
        break;
    }
    d.info.scale_num = ScaleEighths(d.info.image_width, d.info.image_height, minimumSize);
    d.info.scale_denom = 8;
    d.info.dct_method = JDCT_ISLOW;
    jpeg_read_icc_profile(&d.info, &d.icc, &d.iccSize);

    jpeg_start_decompress(&d.info);
    d.image = QImage(int(d.info.output_width), int(d.info.output_height), format);
    if (d.image.isNull())
        return false;
    d.cmykRow.resize(cmyk ? size_t(d.info.output_width) * 4 : 0);
    // Adobe's CMYK JPEGs store the inks inverted (0 is full ink).
    const bool inverted = cmyk && d.info.saw_Adobe_marker;
    if (cmyk && d.icc) {
        // Without its printing profile a CMYK photo comes out oversaturated.
        d.printingProfile = std::make_unique<CmykTransform>(
            QByteArray(reinterpret_cast<const char*>(d.icc), int(d.iccSize)), inverted);
    }
    const CmykTransform* printing =
        d.printingProfile && d.printingProfile->IsValid() ? d.printingProfile.get() : nullptr;
    while (d.info.output_scanline < d.info.output_height) {
        uchar* line = d.image.scanLine(int(d.info.output_scanline));
        JSAMPROW row = cmyk ? d.cmykRow.data() : line;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1 || d.errors.endOfData)
            return false;   // stop at once: the rest would only be padding
        if (printing) {
            printing->Convert(d.cmykRow.data(), line, int(d.info.output_width));
        } else if (cmyk) {
            for (JDIMENSION x = 0; x < d.info.output_width; ++x) {
                const JSAMPLE* p = &d.cmykRow[4 * size_t(x)];
                int c = p[0], m = p[1], y = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
                }
                line[3 * x] = Mul255(c, k);
                line[3 * x + 1] = Mul255(m, k);
                line[3 * x + 2] = Mul255(y, k);
            }
        }
    }
    // libjpeg pads a truncated file or scan with grey and only warns; a partial photo is not a
    // photo. (A file cut after its last row, before its end marker, lacks no pixel.)
    if (d.errors.endOfData)
        return false;
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& data, QSize minimumSize, ImageFailure* failure,
                  const WorkerStatusFlag* status)
{
    Decompressor d;
    d.progress.status = status;
    if (!Decode(d, data, minimumSize)) {
        if (failure) {
            *failure = d.progress.cancelled     ? ImageFailure::Cancelled
                     : d.progress.tooManyScans ? ImageFailure::TooManyScans
                     : d.tooManyPixels      ? ImageFailure::TooManyPixels
                     : d.errors.fileEnded   ? ImageFailure::CutShort
                                            : ImageFailure::Damaged;
        }
        return {};
    }
    QImage image = std::move(d.image);
    if (d.icc && d.iccSize > 0 && image.format() == QImage::Format_RGB888)
        ApplyRgbProfile(image, QByteArray(reinterpret_cast<const char*>(d.icc), int(d.iccSize)));
    image.setColorSpace(QColorSpace());
    return image;
}
