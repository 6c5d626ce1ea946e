/*
 * Holds one image file's bytes and answers two questions from them: what the header says, and what
 * the picture looks like. Both ReadHeader and LoadImage go through EnsureData, so the file is read
 * once and the bytes are kept until a new path or new data is set. LoadImage parses the header
 * again and picks the decoder from that, so it needs no earlier ReadHeader. ClaimDecodeMemory does
 * need one, because its estimate is built from the fields ReadHeader leaves behind.
 */
#include "CIkFile.h"

#include "BmpDecoder.h"
#include "DecodeMemory.h"
#include "FileBytes.h"
#include "HeifDecoder.h"
#include "ImageBands.h"
#include "ImageHeader.h"
#include "JpegDecoder.h"
#include "PngDecoder.h"
#include "TiffDecoder.h"
#include "WebpDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>

#include <limits>
#include <new>

void CIkFile::SetFilePath(const QString& path)
{
    // A path set anew is read anew: the file may have been rewritten since.
    m_data.clear();
    m_haveData = false;
    m_path = path;
}

// The flag, not the size of data, marks the content as loaded, so even an empty array keeps
// EnsureData from opening path.
void CIkFile::SetFileData(const QString& path, const QByteArray& data)
{
    m_path = path;
    m_data = data;
    m_haveData = true;
}

// A failed read leaves m_haveData false, so the next call tries the file again.
bool CIkFile::EnsureData()
{
    if (m_haveData)
        return true;
    const FileRead read = ReadFileBytes(m_path, &m_data, MaxFileSize);
    m_haveData = read == FileRead::Ok;
    if (!m_haveData)
        m_failure = read == FileRead::TooLarge ? ImageFailure::FileTooLarge : ImageFailure::Unreadable;
    return m_haveData;
}

bool CIkFile::ReadHeader()
{
    // Cleared before anything can fail, so a false return never leaves the previous file's values
    // behind.
    m_fileType = 0;
    m_width = 0;
    m_height = 0;
    m_format.clear();
    m_progressive = false;
    m_animated = false;
    m_deep = false;
    m_failure = ImageFailure::Unknown;
    if (!EnsureData())
        return false;
    const ImageHeader header = ReadImageHeader(m_data);
    if (!header.valid) {
        m_failure = header.failure;
        return false;
    }
    m_fileType = header.fileType;
    m_width = header.width;
    m_height = header.height;
    m_format = header.format;
    // Taken from the frame marker because file type 23 covers sequential and progressive JPEGs
    // alike.
    m_progressive = header.isJpeg && header.frameMarker == 0xC2;
    m_animated = header.animated;
    m_deep = header.deep;
    return true;
}

namespace {

MemoryBudget& Unbounded()
{
    static MemoryBudget unbounded(std::numeric_limits<qint64>::max());
    return unbounded;
}

} // namespace

MemoryBudget::Claim CIkFile::ClaimMemory(qint64 bytes) const
{
    // Without a budget the caller still gets a claim, of zero bytes, from one shared budget that
    // has the largest possible limit.
    return m_budget ? m_budget->Take(bytes, m_status) : Unbounded().Take(0);
}

bool CIkFile::ClaimDecodeMemory(MemoryBudget::Claim& claim) const
{
    if (!m_budget)
        return true;
    DecodeMemoryInput in;
    in.format = m_format;
    in.jpeg = m_fileType == ImageFileType::JpegSequential || m_fileType == ImageFileType::JpegProgressive
        || m_fileType == ImageFileType::JpegExif;
    in.progressive = m_progressive;
    in.animated = m_animated;
    in.deep = m_deep;
    in.size = QSize(m_width, m_height);
    in.decodeSize = m_decodeSize;
    in.fileBytes = m_data.size();
    // For example, a progressive 4000 x 3000 JPEG with decode size 1000 x 750 asks for 9,000,000 +
    // 36,000,000 bytes plus the file's size.
    return claim.Resize(DecodeMemory(in), m_status);
}

QImage CIkFile::LoadImage()
{
    m_failure = ImageFailure::Unknown;
    if (!EnsureData())
        return {};
    const ImageHeader header = ReadImageHeader(m_data);
    if (!header.valid) {
        m_failure = header.failure;
        return {};
    }
    QImage image;
    // Stands for the decoders that are not handed &failure: a null image from them is reported as
    // Damaged.
    ImageFailure failure = ImageFailure::Damaged;
    try {
        if (header.isJpeg) {
            // JPEG is tested first, so a file type other than Other in the next branch means a
            // bitmap.
            image = DecodeJpeg(m_data, m_decodeSize, &failure, m_status);
        } else if (header.fileType != ImageFileType::Other) {
            image = DecodeBmp(m_data, &failure);
        } else if (header.format == "png") {
            image = DecodePng(m_data, &failure, m_status);
        } else if (header.format == "tiff") {
            image = DecodeTiff(m_data, &failure, m_status);
        } else if (header.format == "webp") {
            image = DecodeWebp(m_data, m_decodeSize, &failure);
        } else if (header.format == "heif" || header.format == "avif") {
            image = DecodeHeif(m_data, m_decodeSize);
        } else {
            QBuffer buffer(&m_data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setAutoTransform(false);   // orientation is the caller's business
            // A JPEG has no transparency: what shows through becomes the white of a page, as
            // viewers and office programs show a transparent picture.
            image = FlattenedOnWhite(reader.read());
        }
    } catch (const std::bad_alloc&) {
        image = QImage();
        // Running out of memory says nothing about the file, so Damaged is withdrawn.
        failure = ImageFailure::Unknown;
    }
    if (image.isNull())
        m_failure = failure;
    return image;
}
