// Feeds arbitrary bytes, in pieces of arbitrary sizes, to the reader of the render worker's
// frames: the worker reads untrusted decks, so what it sends back is untrusted too. Every frame
// handed out must have exactly the payload its header allows.
#include "conversion/RenderFrameReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets how the rest arrives: in pieces of 1 to 256 bytes.
    const std::size_t piece = std::size_t(data[0]) + 1;
    RenderFrameReader reader;
    RenderFrameReader::Frame frame;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t bytes = std::min(piece, size - at);
        reader.Append(reinterpret_cast<const char*>(data + at), qsizetype(bytes));
        RenderFrameReader::Result result;
        while ((result = reader.Next(&frame)) == RenderFrameReader::Result::Frame) {
            const qint64 allowed = RenderFrameReader::PayloadFor(frame.header);
            if (allowed < 0 || frame.payload.size() != allowed || frame.header.payloadBytes != quint64(allowed))
                std::abort();
        }
        if (result == RenderFrameReader::Result::Broken)
            break;
    }
    return 0;
}
