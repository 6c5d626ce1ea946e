// The render worker's office side: the office loaded through its C API draws each slide of the
// open document at the size asked for. It reads what the program asks on standard input and
// answers with frames (conversion/RenderProtocol.h) on the standard output it was started with.

#include "OfficeKitWorker.h"

#include "FrameWriter.h"
#include "app/MemoryReuse.h"
#include "conversion/RenderProtocol.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace RenderProtocol;

// The editing view would draw what helps someone editing a slide: spelling marks, and the
// comments' markers. A projected slide shows what the deck holds only.
const char kRenderingOptions[] = R"({".uno:SpellOnline":{"type":"boolean","value":false},)"
                                 R"(".uno:ShowBorderShadow":{"type":"boolean","value":false}})";

struct Page {
    long widthTwips = 0;
    long heightTwips = 0;
};

// The editing view draws a hairline on the slide's left and top edges that no setting turns off:
// those pixels take the colour of their neighbours inside the slide.
void CoverPageFrame(std::vector<unsigned char>& pixels, int width, int height)
{
    if (width < 2 || height < 2)
        return;
    const std::size_t stride = std::size_t(width) * 4;
    std::memcpy(pixels.data(), pixels.data() + stride, stride);
    for (int y = 0; y < height; ++y) {
        unsigned char* line = pixels.data() + std::size_t(y) * stride;
        std::memcpy(line, line + 4, 4);
    }
}

class KitSession final : public PageSession {
public:
    KitSession(LibreOfficeKit* kit, FrameWriter& out) : m_kit(kit), m_out(out) {}

    void Open(const std::string& url) override
    {
        Unload();
        m_document = m_kit->pClass->documentLoadWithOptions(m_kit, url.c_str(), "Language=en-US,Batch=true");
        if (!m_document) {
            m_out.Fail(Failure::Refused);
            return;
        }
        if (m_document->pClass->getDocumentType(m_document) != LOK_DOCTYPE_PRESENTATION) {
            Unload();
            m_out.Fail(Failure::NotSlides);
            return;
        }
        m_document->pClass->initializeForRendering(m_document, kRenderingOptions);
        const int parts = m_document->pClass->getParts(m_document);
        if (parts < 0 || std::uint32_t(parts) > kMaxPages) {
            Unload();
            m_out.Fail(Failure::Refused);
            return;
        }
        m_pages.assign(std::size_t(parts), Page{});
        std::vector<PageEntry> entries(static_cast<std::size_t>(parts));
        for (int part = 0; part < parts; ++part) {
            m_document->pClass->setPart(m_document, part);
            long width = 0;
            long height = 0;
            m_document->pClass->getDocumentSize(m_document, &width, &height);
            // The size counts the last twip of the slide's edge as well (one more than it is):
            // drawn with it, the last pixels would be partly the editing view's background.
            width = width > 1 ? width - 1 : width;
            height = height > 1 ? height - 1 : height;
            m_pages[std::size_t(part)] = {width, height};
            if (width > 0 && height > 0 && width <= long(UINT32_MAX) && height <= long(UINT32_MAX))
                entries[std::size_t(part)] = {std::uint32_t(width), std::uint32_t(height), 0, 0};
        }
        m_document->pClass->setPart(m_document, 0);
        m_out.Send(FrameKind::Opened, std::uint32_t(parts), kTwipsPerPoint, 0, entries.data(),
                   entries.size() * sizeof(PageEntry));
    }

    void Paint(long part, long width, long height) override
    {
        if (!m_document || part < 0 || std::size_t(part) >= m_pages.size() || width < 1 || height < 1
            || width > long(kMaxSide) || height > long(kMaxSide)) {
            m_out.Fail(Failure::PageFailed, std::uint32_t(part < 0 ? 0 : part));
            return;
        }
        const Page& page = m_pages[std::size_t(part)];
        if (page.widthTwips <= 0 || page.heightTwips <= 0) {
            m_out.Fail(Failure::PageFailed, std::uint32_t(part));
            return;
        }
        m_pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
        m_document->pClass->paintPartTile(m_document, m_pixels.data(), int(part), int(width), int(height), 0, 0,
                                          int(page.widthTwips), int(page.heightTwips));
        CoverPageFrame(m_pixels, int(width), int(height));
        m_out.Send(FrameKind::Page, std::uint32_t(part), std::uint32_t(width), std::uint32_t(height), m_pixels.data(),
                   m_pixels.size());
    }

    void Close() override
    {
        Unload();
        m_out.Send(FrameKind::Closed, 0, 0, 0, nullptr, 0);
    }

private:
    void Unload()
    {
        if (m_document) {
            m_document->pClass->destroy(m_document);
            m_document = nullptr;
        }
        m_pages.clear();
    }

    LibreOfficeKit* m_kit;
    FrameWriter& m_out;
    LibreOfficeKitDocument* m_document = nullptr;
    std::vector<Page> m_pages;
    std::vector<unsigned char> m_pixels;
};

// The worker paints one slide at a time on one core while the program encodes on the others.
// The office would otherwise start and join a thread for every core each time it scales a
// picture, and hand each slide's large buffers back to the system only to fault them in again
// for the next: both cost more than the painting itself (a picture-heavy deck of 28 slides:
// 2.7 s of painting -> 1.5 s, the same pixels).
void PaintOnOneThread()
{
    ::setenv("MAX_CONCURRENCY", "1", 1);
    KeepFreedMemoryForReuse();
}

} // namespace

int RunOfficeKitWorker(const char* programFolder, const char* profileUrl, FrameWriter& out)
{
    PaintOnOneThread();
    LibreOfficeKit* kit = lok_init_2(programFolder, profileUrl);
    if (!kit) {
        out.Fail(Failure::CannotStart);
        return 2;
    }
    out.Send(FrameKind::Ready, kVersion, 0, 0, nullptr, 0);
    KitSession session(kit, out);
    ServeCommands(out, session);
    // The office's own ending takes a second and saves nothing of ours: the process just ends.
    std::_Exit(0);
}
