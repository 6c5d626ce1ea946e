// Arbitrary bytes as an image file read through the file component, the way normalisation
// reads one: header, type check, decoding (shrunk for the slide size or at full size), then
// the step to 24 bits that every decoded picture takes.
#include "imaging/CIkFile.h"
#include "imaging/FitToBox.h"
#include "imaging/ImageEffects.h"
#include "imaging/ImageHeader.h"
#include "imaging/ImageNormaliser.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool shrink = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CIkFile file;
    file.SetFileData(QStringLiteral("fuzz"), bytes);
    if (!file.ReadHeader())
        return 0;
    if (file.ImageWidth() <= 0 || file.ImageHeight() <= 0)
        std::abort();
    if (!IsAcceptedImageType(file.FileType(), file.FileFormat()))
        return 0;   // never decoded by the program
    if (shrink)
        file.SetDecodeSize(FitToBox(QSize(file.ImageWidth(), file.ImageHeight()), FitMode::Image) * 2);
    QImage image = file.LoadImage();
    if (image.isNull()) {
        // Nothing was cancelled: a failed decode is the bytes' fault (or out of memory).
        if (file.LastFailure() == ImageFailure::Cancelled)
            std::abort();
        return 0;
    }
    // A JPEG comes out at its header's size or shrunk, never larger.
    if (image.width() > file.ImageWidth() || image.height() > file.ImageHeight())
        std::abort();
    const QSize decoded = image.size();
    image = ConvertTo24Bits(std::move(image));
    if (!image.isNull() && (image.depth() != 24 || image.size() != decoded))
        std::abort();
    return 0;
}
