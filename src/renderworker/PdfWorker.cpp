// kvpx-render-pdf: the render worker's twin for PDF decks. A PDF is untrusted input that can
// keep its renderer busy for minutes or take all memory; drawn here, inside the sandbox with a
// memory bound, it holds up nothing but this process, which the program ends when a page takes
// too long or the user cancels. The same commands and frames as kvpx-render.

#include "FrameWriter.h"
#include "conversion/PdfSlides.h"
#include "conversion/RenderProtocol.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace RenderProtocol;

// A PDF larger than this is not a deck anyone projects (as for a deck read in the program).
constexpr qint64 kMaxPdfBytes = qint64(1) << 30;

class PdfSession final : public PageSession {
public:
    explicit PdfSession(FrameWriter& out) : m_out(out) {}

    void Open(const std::string& url) override
    {
        m_slides.Clear();
        QFile file(QUrl::fromEncoded(QByteArray::fromStdString(url)).toLocalFile());
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPdfBytes) {
            m_out.Fail(Failure::Refused);
            return;
        }
        const QByteArray pdf = file.readAll();
        if (PdfSlides::NeedsPassword(pdf)) {
            m_out.Fail(Failure::Password);
            return;
        }
        if (!m_slides.Load(pdf, QString()) || std::uint32_t(m_slides.PageCount()) > kMaxPages) {
            m_slides.Clear();
            m_out.Fail(Failure::Refused);
            return;
        }
        std::vector<PageEntry> entries(static_cast<std::size_t>(m_slides.PageCount()));
        for (int number = 1; number <= m_slides.PageCount(); ++number) {
            const QSizeF points = m_slides.PageSize(number);
            const double width = points.width() * kMilliPointsPerPoint;
            const double height = points.height() * kMilliPointsPerPoint;
            if (width >= 1 && height >= 1 && width < 4e9 && height < 4e9)
                entries[std::size_t(number - 1)] = {std::uint32_t(width + 0.5), std::uint32_t(height + 0.5), 0, 0};
        }
        m_out.Send(FrameKind::Opened, std::uint32_t(entries.size()), kMilliPointsPerPoint, 0, entries.data(),
                   entries.size() * sizeof(PageEntry));
    }

    void Paint(long part, long width, long height) override
    {
        const QImage drawn = part >= 0 && part < m_slides.PageCount() && width >= 1 && height >= 1
                && width <= long(kMaxSide) && height <= long(kMaxSide)
            ? m_slides.Render(int(part) + 1, QSize(int(width), int(height)))
            : QImage();
        if (drawn.isNull()) {
            m_out.Fail(Failure::PageFailed, std::uint32_t(part < 0 ? 0 : part));
            return;
        }
        const QImage pixels = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::vector<unsigned char> rows(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(rows.data() + std::size_t(y) * std::size_t(width) * 4, pixels.constScanLine(y),
                        std::size_t(width) * 4);
        m_out.Send(FrameKind::Page, std::uint32_t(part), std::uint32_t(width), std::uint32_t(height), rows.data(),
                   rows.size());
    }

    void Close() override
    {
        m_slides.Clear();
        m_out.Send(FrameKind::Closed, 0, 0, 0, nullptr, 0);
    }

private:
    FrameWriter& m_out;
    PdfSlides m_slides;
};

} // namespace

int main()
{
    const int frames = TakeFrameOutput();
    if (frames < 0)
        return 2;
    FrameWriter out(frames);
    out.Send(FrameKind::Ready, kVersion, 0, 0, nullptr, 0);
    PdfSession session(out);
    ServeCommands(out, session);
    std::_Exit(0);
}
