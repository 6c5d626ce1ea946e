#pragma once

#include "FileBytes.h"
#include "ImageFailure.h"
#include "app/Job.h"
#include "app/MemoryBudget.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The file component: reads an image file's header and decodes the picture, which the caller
// then holds as a QImage of its own.
//
// FileType codes after ReadHeader:
//   1  Windows bitmap with the OS/2 core header (12 or 64 bytes)
//   2  Windows bitmap with the Windows 3 info header (40 bytes)
//   3  Windows bitmap with a version 4 or 5 header (52, 56, 108 or 124 bytes)
//   4  JPEG, sequential (baseline or extended)
//   5  JPEG, progressive
//   23 JPEG of either kind with an Exif APP1 segment before its frame header
//   99 another format that can be read (PNG, GIF, HEIF, ...); FileFormat names it
class CIkFile {
public:
    // Larger files are not read at all.
    static constexpr qint64 MaxFileSize = MaxImageFileBytes;

    void SetFilePath(const QString& path);
    QString FilePath() const { return m_path; }

    // Uses bytes already in memory as the content of FilePath, so a file is read only once.
    void SetFileData(const QString& path, const QByteArray& data);

    // True when FilePath is an image we can read; FileType, ImageWidth and ImageHeight then
    // describe it. Reads only what the header needs for JPEG and BMP.
    bool ReadHeader();
    qint32 FileType() const { return m_fileType; }
    qint32 ImageWidth() const { return m_width; }
    qint32 ImageHeight() const { return m_height; }
    // The format's name for FileType 99 ("png", "tiff", "webp", "heif", "avif", ...), else empty.
    QByteArray FileFormat() const { return m_format; }

    // LoadImage may let the JPEG decoder shrink the image, but never below this size (for a
    // result that is resized to that size anyway). An empty size decodes at full size.
    void SetDecodeSize(QSize atLeast) { m_decodeSize = atLeast; }

    // A cancel requested through status stops a long decode in LoadImage (LastFailure then
    // says Cancelled); nullptr: none. The flag must outlive the loads it is set for.
    void SetCancelFlag(const WorkerStatusFlag* status) { m_status = status; }
    const WorkerStatusFlag* CancelFlag() const { return m_status; }

    // The memory that decoders of several workers share (nullptr: none); must outlive the
    // claims taken from it.
    void SetMemoryBudget(MemoryBudget* budget) { m_budget = budget; }
    // Waits until the budget has room for bytes (a file's, before it is read); the claim holds
    // them until it goes. Without a budget at once. Not granted: the job was cancelled meanwhile.
    MemoryBudget::Claim ClaimMemory(qint64 bytes) const;
    // Makes claim hold what decoding the image ReadHeader described at the decode size takes,
    // waiting as ClaimMemory does; false when the job was cancelled meanwhile.
    bool ClaimDecodeMemory(MemoryBudget::Claim& claim) const;

    // Decodes FilePath; a null image when it cannot be decoded (LastFailure says why).
    QImage LoadImage();

    // Why the last ReadHeader gave false or LoadImage a null image, as far as the readers can tell.
    ImageFailure LastFailure() const { return m_failure; }

private:
    bool EnsureData();

    QString m_path;
    QByteArray m_data;
    bool m_haveData = false;
    qint32 m_fileType = 0;
    qint32 m_width = 0;
    qint32 m_height = 0;
    QByteArray m_format;
    QSize m_decodeSize;
    const WorkerStatusFlag* m_status = nullptr;
    MemoryBudget* m_budget = nullptr;
    bool m_progressive = false;
    bool m_animated = false;
    bool m_deep = false;
    ImageFailure m_failure = ImageFailure::Unknown;
};
