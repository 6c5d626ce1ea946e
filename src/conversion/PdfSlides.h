#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace Poppler {
class Document;
}

// The pages of a PDF held in memory, drawn with poppler. One poppler document is not safe to
// draw from two threads at once, so each concurrent drawing borrows a document of its own.
class PdfSlides {
public:
    PdfSlides();
    ~PdfSlides();
    PdfSlides(const PdfSlides&) = delete;
    PdfSlides& operator=(const PdfSlides&) = delete;

    // False when poppler cannot open the bytes, the document is locked or has no page.
    // requiredCreator, when not empty, must equal the document's Creator entry.
    bool Load(const QByteArray& pdf, const QString& requiredCreator);
    // Whether the bytes are a PDF: PDF readers look for its header in the first 1024 bytes.
    static bool HasPdfHeader(QByteArrayView start);
    static constexpr int HeaderWindow = 1024;
    // Whether pdf opens only with a password.
    static bool NeedsPassword(const QByteArray& pdf);
    void Clear();

    int PageCount() const { return int(m_pageSizes.size()); }
    QSizeF PageSize(int number) const;                  // points, 1-based
    QImage Render(int number, const QSize& size) const; // exactly size pixels, or null

private:
    std::unique_ptr<Poppler::Document> Borrow() const;
    void GiveBack(std::unique_ptr<Poppler::Document> document) const;

    QByteArray m_pdf;
    QList<QSizeF> m_pageSizes;
    mutable std::mutex m_mutex;
    mutable std::vector<std::unique_ptr<Poppler::Document>> m_idle;
};
