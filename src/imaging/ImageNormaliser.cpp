#include "ImageNormaliser.h"

#include "ExifHeaderWriter.h"
#include "FileBytes.h"
#include "FitToBox.h"
#include "CIkFile.h"
#include "ImageEffects.h"
#include "ImageHeader.h"
#include "JpegEncoder.h"
#include "JpegSegments.h"
#include "StoredOrientation.h"
#include "app/MessageNumbers.h"
#include "app/SystemError.h"
#include "app/SafeFileWriter.h"
#include "TempName.h"
#include "Thumbnail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <new>

namespace {

NormaliseResult Finish(NormaliseOutcome outcome, int message, ImageFailure reason = ImageFailure::Unknown,
                       int error = 0)
{
    NormaliseResult r;
    r.outcome = outcome;
    r.error = error;
    if (message)
        r.messages.append(JobMessage{message, {}, ImageFailureText(reason)});
    return r;
}

// The job was cancelled while this image waited or was decoded: it is given up without a word.
NormaliseResult Cancelled()
{
    NormaliseResult r = Finish(NormaliseOutcome::Dropped, 0);
    r.cancelled = true;
    return r;
}

ImageFailure ReadFailure(FileRead read)
{
    return read == FileRead::TooLarge ? ImageFailure::FileTooLarge : ImageFailure::Unreadable;
}

ImageFailure WriteFailure(int error)
{
    return IsNoRoom(error) ? ImageFailure::NoRoom : ImageFailure::Unknown;
}

// The claim on a working name lasts until the finished file holds the name, or the image is
// given up: only then may another job be handed the same name.
class NameClaim {
public:
    explicit NameClaim(QString path) : m_path(std::move(path)) {}
    ~NameClaim()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    NameClaim(const NameClaim&) = delete;
    NameClaim& operator=(const NameClaim&) = delete;

private:
    QString m_path;
};

NormaliseResult Normalise(const QString& source, const QString& workingFolder, int quality,
                          const NormaliseControl& control)
{
    // Claim a working name; the finished file takes it with the extension ".jpg".
    const QString temporary = MakeTempName(workingFolder);
    const NameClaim claim(temporary);
    if (temporary.isEmpty())
        return Finish(NormaliseOutcome::Stopped, Msg::ConversionFailed);
    // A photo that is missing, gone with its card, unreadable, too large, not a regular file or
    // of a name too long is the photo's fault: it is passed over and the job goes on. Only the
    // working folder's failures (the name above, the write below) end the job.
    // The memory of a batch is shared: the file's bytes are claimed before they are read, and
    // what decoding it takes once its header is known (held until the finished file is written).
    CIkFile file;
    file.SetCancelFlag(control.cancel);
    file.SetMemoryBudget(control.memory);
    MemoryBudget::Claim memory = file.ClaimMemory(QFileInfo(source).size());
    if (!memory.Granted())
        return Cancelled();
    QByteArray data;
    const FileRead read = ReadFileBytes(source, &data);
    if (read != FileRead::Ok)
        return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed, ReadFailure(read));
    const QFileInfo info(temporary);
    const QString finished = info.dir().filePath(info.completeBaseName() + QStringLiteral(".jpg"));

    file.SetFileData(source, data);
    if (!file.ReadHeader())
        return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed, file.LastFailure());
    if (!IsAcceptedImageType(file.FileType(), file.FileFormat()))
        return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed, ImageFailure::NotAnImage);

    int orientation = 1;
    if (file.FileType() == ImageFileType::JpegExif) {
        // Damaged metadata says nothing about the pixels: the decoder alone decides whether
        // the image can be taken, upright as stored.
        // An Exif block behind another kind of segment is passed over; the user hears why,
        // since a photo that goes missing without a word looks like one that was added.
        const ExifOrientation exif = ReadExifOrientation(data);
        if (exif.status == ExifOrientation::Status::Unreadable && !exif.reportFailure)
            return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed, ImageFailure::ExifOutOfPlace);
        if (exif.status == ExifOrientation::Status::Found && exif.value >= 1 && exif.value <= 8)
            orientation = exif.value;
    } else if (file.FileType() == ImageFileType::Other) {
        // HEIF and AVIF come turned by their decoder; their Exif describes the coded image.
        orientation = StoredOrientation(data, file.FileFormat());
    }

    const QSize original(file.ImageWidth(), file.ImageHeight());
    const QSize fitted = FitToBox(original, FitMode::Image);
    // The decoder shrinks a large JPEG by n/8 in the DCT domain (a good low-pass of its own) to
    // the smallest size still covering the box; the Lanczos filter does the rest. Measured
    // against a full-resolution Lanczos resize this keeps an SSIM near 0.998, while decoding at
    // twice the size gained 0.001 and cost 40 % more time.
    file.SetDecodeSize(fitted);
    if (!file.ClaimDecodeMemory(memory))
        return Cancelled();
    QImage image = file.LoadImage();
    if (image.isNull()) {
        if (file.LastFailure() == ImageFailure::Cancelled)
            return Cancelled();
        return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed, file.LastFailure());
    }
    image = ConvertTo24Bits(std::move(image));
    if (image.isNull())
        return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed);
    data = QByteArray();   // the source's bytes are no longer needed
    file.SetFileData(QString(), QByteArray());

    // Decoded smaller than the header's size means it still has to be brought to the box.
    if (fitted != original || image.size() != fitted)
        image = ResizeImage(std::move(image), fitted.width(), fitted.height());
    if (orientation != 1)
        image = TurnUpright(std::move(image), orientation);

    const QByteArray jpeg = EncodeJpeg(image, quality);
    if (jpeg.isEmpty())   // a failed save drops the image instead of going on with no file
        return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed);
    const QByteArray thumbnail = MakeThumbnailJpeg(image);
    if (thumbnail.isEmpty())
        return Finish(NormaliseOutcome::Stopped, Msg::ConversionFailed);

    bool built = false;
    const QByteArray result = BuildExifJpeg(jpeg, thumbnail, image.width(), image.height(), 1, &built);
    if (!built)
        return Finish(NormaliseOutcome::Dropped, Msg::ConversionFailed);
    int error = 0;
    if (!WriteFileSafely(finished, result, &error))
        return Finish(NormaliseOutcome::Stopped, Msg::ConversionFailed, WriteFailure(error), error);

    NormaliseResult r;
    r.outcome = NormaliseOutcome::Done;
    r.path = finished;
    r.width = image.width();
    r.height = image.height();
    return r;
}

} // namespace

bool IsAcceptedImageType(qint32 type, const QByteArray& format)
{
    switch (type) {
    case ImageFileType::BitmapOs2:
    case ImageFileType::BitmapWindows3:
    case ImageFileType::BitmapWindows5:
    case ImageFileType::JpegSequential:
    case ImageFileType::JpegProgressive:
    case ImageFileType::JpegExif:
        return true;
    case ImageFileType::Other:
        // Beyond the projector's own kinds, the lossless, web and phone formats people bring
        // today; they end as the same JPEG.
        return format == "png" || format == "tiff" || format == "webp" || format == "heif"
            || format == "avif";
    default:
        return false;
    }
}

NormaliseResult NormaliseImage(const QString& source, const QString& workingFolder, int quality,
                               const NormaliseControl& control)
{
    try {
        return Normalise(source, workingFolder, quality, control);
    } catch (const std::bad_alloc&) {
        NormaliseResult r = Finish(NormaliseOutcome::Dropped, Msg::OutOfMemory);
        r.messages.append(JobMessage{Msg::ConversionFailed, {}});
        return r;
    }
}
