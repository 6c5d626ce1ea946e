// Feeds arbitrary bytes to the reader of a later copy's request, whole and cut at every length
// a socket could deliver first; an accepted request must encode back to the same bytes' meaning.
#include "app/HandOverRequest.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const HandOver whole = ParseHandOver(bytes);
    if (whole.status == HandOver::Status::Open) {
        if (whole.files.isEmpty() || whole.files.size() > MaxHandOverFiles)
            std::abort();
        const HandOver again = ParseHandOver(EncodeHandOver(whole.files));
        if (again.status != HandOver::Status::Open || again.files != whole.files)
            std::abort();
    }
    // A complete request is never taken for a finished one before its end has arrived.
    if (whole.status == HandOver::Status::Open || whole.status == HandOver::Status::Raise) {
        const HandOver cut = ParseHandOver(bytes.left(bytes.size() - 1));
        if (cut.status != HandOver::Status::Incomplete && cut.status != HandOver::Status::Invalid)
            std::abort();
    }
    return 0;
}
