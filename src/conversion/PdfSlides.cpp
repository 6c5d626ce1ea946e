#include "PdfSlides.h"

#include <QImage>   // poppler-qt6.h uses QImage without including it
#include <QLoggingCategory>
#include <poppler-qt6.h>

#include <atomic>
#include <cmath>

namespace {

// The renderer reports every flaw it works around (the office's own PDFs have some) through
// qDebug, which lands on the user's terminal. They are no news to the user: they go to a category
// of their own, shown with QT_LOGGING_RULES="kv.pdf.debug=true".
Q_LOGGING_CATEGORY(lcRenderer, "kv.pdf", QtWarningMsg)

void LogRendererMessage(const QString& message, const QVariant&)
{
    qCDebug(lcRenderer).noquote() << message;
}

std::unique_ptr<Poppler::Document> LoadDocument(const QByteArray& pdf)
{
    static const bool routed = [] {
        Poppler::setDebugErrorFunction(LogRendererMessage, QVariant());
        return true;
    }();
    Q_UNUSED(routed);
    return Poppler::Document::loadFromData(pdf);
}

std::unique_ptr<Poppler::Document> OpenDocument(const QByteArray& pdf)
{
    std::unique_ptr<Poppler::Document> document = LoadDocument(pdf);
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return document;
}

// The renderer makes its colour profile for the screen on the first drawing of the process and
// keeps it for all that follow, without a lock: two first drawings at once race for it. The
// first drawing of the process is made alone; the others go side by side once it is done.
std::mutex g_firstDrawing;
std::atomic<bool> g_drawnOnce{false};

QImage DrawPage(Poppler::Page& page, double xres, double yres, const QSize& size)
{
    if (g_drawnOnce.load(std::memory_order_acquire))
        return page.renderToImage(xres, yres, 0, 0, size.width(), size.height());
    std::lock_guard lock(g_firstDrawing);
    QImage image = page.renderToImage(xres, yres, 0, 0, size.width(), size.height());
    g_drawnOnce.store(true, std::memory_order_release);
    return image;
}

bool Usable(const QSizeF& size)
{
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height());
}

} // namespace

PdfSlides::PdfSlides() = default;
PdfSlides::~PdfSlides() = default;

bool PdfSlides::Load(const QByteArray& pdf, const QString& requiredCreator)
{
    Clear();
    std::unique_ptr<Poppler::Document> document = OpenDocument(pdf);
    if (!document)
        return false;
    if (!requiredCreator.isEmpty() && document->info(QStringLiteral("Creator")) != requiredCreator)
        return false;
    const int pages = document->numPages();
    QList<QSizeF> sizes;
    QSizeF documentSize;
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            return false;
        sizes.append(page->pageSizeF());
        if (!documentSize.isValid() && Usable(sizes.last()))
            documentSize = sizes.last();
    }
    // A page with an empty box shows nothing of its own: it is drawn at the size of the
    // document's first page that has one. A document without any is nothing to draw.
    if (sizes.isEmpty() || !documentSize.isValid())
        return false;
    for (QSizeF& size : sizes) {
        if (!Usable(size))
            size = documentSize;
    }
    m_pdf = pdf;
    m_pageSizes = sizes;
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(document));
    return true;
}

bool PdfSlides::HasPdfHeader(QByteArrayView start)
{
    return start.first(std::min<qsizetype>(start.size(), HeaderWindow)).contains(QByteArrayView("%PDF-"));
}

bool PdfSlides::NeedsPassword(const QByteArray& pdf)
{
    const std::unique_ptr<Poppler::Document> document = LoadDocument(pdf);
    return document && document->isLocked();
}

void PdfSlides::Clear()
{
    std::lock_guard lock(m_mutex);
    m_idle.clear();
    m_pageSizes.clear();
    m_pdf.clear();
}

QSizeF PdfSlides::PageSize(int number) const
{
    if (number < 1 || number > m_pageSizes.size())
        return QSizeF();
    return m_pageSizes.at(number - 1);
}

std::unique_ptr<Poppler::Document> PdfSlides::Borrow() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Poppler::Document> document = std::move(m_idle.back());
            m_idle.pop_back();
            return document;
        }
    }
    return OpenDocument(m_pdf);
}

void PdfSlides::GiveBack(std::unique_ptr<Poppler::Document> document) const
{
    if (!document)
        return;
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(document));
}

QImage PdfSlides::Render(int number, const QSize& size) const
{
    const QSizeF points = PageSize(number);
    if (points.isEmpty() || size.isEmpty())
        return QImage();
    std::unique_ptr<Poppler::Document> document = Borrow();
    if (!document)
        return QImage();
    QImage image;
    if (std::unique_ptr<Poppler::Page> page = document->page(number - 1)) {
        // The resolution that makes the page exactly size pixels; the crop keeps rounding out.
        const double xres = 72.0 * size.width() / points.width();
        const double yres = 72.0 * size.height() / points.height();
        image = DrawPage(*page, xres, yres, size);
    }
    GiveBack(std::move(document));
    if (!image.isNull() && image.size() != size)
        return QImage();
    return image;
}
