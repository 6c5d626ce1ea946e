#include "TestEnvironment.h"
#include "TestPdf.h"
#include "conversion/PdfSlides.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

namespace {

// A deck as the office exports it: pages of one size, each filled with a colour of its own.
QByteArray ColouredPages(const QList<QColor>& colours)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(254, 190.5), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (qsizetype i = 0; i < colours.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), colours.at(i));
    }
    painter.end();
    return pdf;
}

bool Near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 8 && qAbs(qGreen(a) - b.green()) < 8 && qAbs(qBlue(a) - b.blue()) < 8;
}

} // namespace

class PdfSlidesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesDrawnAtOnceOnSeveralThreads();
    void pageWithAnEmptyBoxTakesTheDocumentsSize();
};

// Never dropped: a page whose box is empty is a slide too (the renderer gives it a size of its
// own, or it takes the document's), drawn at the size asked for.
void PdfSlidesTest::pageWithAnEmptyBoxTakesTheDocumentsSize()
{
    PdfSlides slides;
    QVERIFY(slides.Load(MakeTestPdf({{0, 0}, {720, 540}, {-5, 10}}, "anything"), QString()));
    QCOMPARE(slides.PageCount(), 3);
    for (int number = 1; number <= 3; ++number) {
        const QSizeF size = slides.PageSize(number);
        QVERIFY2(size.width() > 0 && size.height() > 0, qPrintable(QString::number(number)));
        QCOMPARE(slides.Render(number, QSize(1024, 768)).size(), QSize(1024, 768));
    }
}

// The conversion draws the first slides at once on every core, right after the deck is loaded:
// each page comes out at its size in its own colour, as when drawn one after another.
void PdfSlidesTest::pagesDrawnAtOnceOnSeveralThreads()
{
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    PdfSlides slides;
    QVERIFY(slides.Load(ColouredPages(colours), QString()));
    QCOMPARE(slides.PageCount(), int(colours.size()));
    const QSize size(1024, 768);
    std::vector<QImage> drawn(size_t(colours.size()));
    std::vector<std::thread> threads;
    std::latch start(colours.size());
    for (int i = 0; i < int(colours.size()); ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            drawn[size_t(i)] = slides.Render(i + 1, size);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < int(colours.size()); ++i) {
        const QImage& image = drawn[size_t(i)];
        QCOMPARE(image.size(), size);
        QVERIFY2(Near(image.pixel(512, 384), colours.at(i)), qPrintable(QString::number(i + 1)));
    }
    QVERIFY(slides.Render(int(colours.size()) + 1, size).isNull());
}

KV_TEST_MAIN(PdfSlidesTest, QGuiApplication)
#include "PdfSlidesTest.moc"
