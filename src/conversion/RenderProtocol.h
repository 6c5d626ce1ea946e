#pragma once

// What the render worker and the program say to each other. The program writes one command a
// line to the worker's standard input; the worker answers with frames on its standard output:
// a fixed header, then payloadBytes of payload. Numbers are in the machine's own byte order (both
// ends run on the same machine). Plain C++ only: the worker links no Qt.

#include <cstdint>

namespace RenderProtocol {

inline constexpr std::uint32_t kMagic = 0x4B565246;   // "KVRF"

enum class FrameKind : std::uint32_t {
    Ready = 1,     // the office (or the PDF renderer) is loaded; a = protocol version
    Opened = 2,    // the document is open; a = pages, b = units a point of PageEntry; payload: a
                   // PageEntry per page
    Page = 3,      // a = page index from 0, b = width, c = height; payload: b x c BGRA pixels,
                   // premultiplied, rows top to bottom without padding
    Failed = 4,    // a = the Failure; no payload
    Closed = 5,    // the document is closed; the worker waits for the next one
};

enum class Failure : std::uint32_t {
    CannotStart = 1,   // the office or the renderer could not be loaded
    Refused = 2,       // the document cannot be read
    Password = 3,      // the document needs a password
    NotSlides = 4,     // the document is not a presentation (a drawing, a text ...)
    BadCommand = 5,    // a command the worker does not understand
    PageFailed = 6,    // a page could not be drawn; b = its index
};

struct FrameHeader {
    std::uint32_t magic = kMagic;
    FrameKind kind = FrameKind::Ready;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint32_t reserved = 0;
    std::uint64_t payloadBytes = 0;
};
static_assert(sizeof(FrameHeader) == 32);

// A page's size (in the units its Opened frame names: twips for the office, thousandths of a
// point for a PDF) and what the document says of it.
struct PageEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t flags = 0;
    std::uint32_t reserved = 0;
};
static_assert(sizeof(PageEntry) == 16);
inline constexpr std::uint32_t kPageHidden = 1;

inline constexpr std::uint32_t kVersion = 1;

// Bounds the program holds the worker to.
inline constexpr std::uint32_t kMaxPages = 100000;
inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::uint32_t kTwipsPerPoint = 20;
inline constexpr std::uint32_t kMilliPointsPerPoint = 1000;
inline constexpr std::uint32_t kMaxUnitsPerPoint = 100000;

} // namespace RenderProtocol
