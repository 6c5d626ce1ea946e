#pragma once

#include "app/Job.h"
#include "app/JobMessage.h"

#include <QByteArray>
#include <QString>

class MemoryBudget;

// What became of one image brought into a presentation.
enum class NormaliseOutcome {
    Done,      // path, width and height describe the finished file
    Dropped,   // this image is passed over (with message 169, and the reason where it is known)
    Stopped,   // the program's own files failed (a full or vanished working folder): end the job
};

struct NormaliseResult {
    NormaliseOutcome outcome = NormaliseOutcome::Dropped;
    QString path;
    int width = 0;
    int height = 0;
    int error = 0;   // errno of the failed write when Stopped by the file system, else 0
    bool cancelled = false;   // Dropped because the job was cancelled while it was decoded
    JobMessages messages;   // for the caller to show, in this order; nothing is shown here
};

// What a batch lends each picture it normalises; either may be null (nothing to cancel, no
// memory shared). Both must outlive the call.
struct NormaliseControl {
    const WorkerStatusFlag* cancel = nullptr;   // a cancel requested here stops a long decode too
    MemoryBudget* memory = nullptr;             // the decoding memory the batch's workers share
};

// Brings the user's JPEG or BMP file (or PNG, TIFF, WebP) to what the projector plays: decoded, 24-bit sRGB, fitted
// to 1024 x 768 (768 x 1024 when taller than wide), turned upright by its Exif orientation,
// encoded at quality, with our Exif header and a 160-pixel thumbnail at quality 100. The result
// is a new file "C43<hex>.jpg" in workingFolder; the source is only read.
//
// The file is read once and worked on in memory: the thumbnail is made from the finished image
// before it is written, and a large JPEG is decoded already shrunk (to no less than the size it
// ends at; a Lanczos filter makes the last step). No working file is left behind for an image
// that is dropped or stopped. Safe to run on several threads at once.
NormaliseResult NormaliseImage(const QString& source, const QString& workingFolder, int quality,
                               const NormaliseControl& control = {});

// Whether NormaliseImage takes a file of this FileType (with CIkFile's FileFormat for type 99).
bool IsAcceptedImageType(qint32 type, const QByteArray& format);
