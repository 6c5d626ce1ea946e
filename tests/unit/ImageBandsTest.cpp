/*
 * Holds the banded conversions against a reference made in one go: Qt's own conversions for pixel
 * format and colour space, and fixed values or a painter on a white page for flattening. The input
 * is noise from a fixed seed, so a failure repeats on the next run. The last test blocks Qt's
 * global thread pool to show that the conversions end without it, and restores the pool before it
 * checks its results.
 */
#include "TestEnvironment.h"
#include "imaging/ImageBands.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QRunnable>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace {

// Every pixel different, alpha included, so a row copied to the wrong place shows.
QImage NoisePicture(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The seed comes from the size alone, 7920 for 1 x 1, so a size gives the same noise in each
    // run.
    QRandomGenerator random(uint(width * 7919 + height));
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    // The noise is drawn as ARGB32 and then converted, which keeps the target format valid:
    // premultiplied colours do not exceed their alpha, and an indexed picture gets its colour
    // table.
    return image.convertToFormat(format);
}

} // namespace

class ImageBandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsOneConversion_data();
    void sameAsOneConversion();
    void colourSpaceSameAsOneConversion();
    void flattenedOnWhite_data();
    void flattenedOnWhite();
    void neverWaitsOnQtsThreadPool();
};

void ImageBandsTest::sameAsOneConversion_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Sizes: far more than one band, rows wider than a band, a height that leaves a short last band.
    QTest::newRow("RGB32 to RGB888") << QSize(1500, 1001) << int(QImage::Format_RGB32) << int(QImage::Format_RGB888);
    QTest::newRow("ARGB32 to RGB32") << QSize(900, 700) << int(QImage::Format_ARGB32) << int(QImage::Format_RGB32);
    // An RGB888 row of 777 pixels has 2331 bytes and is padded to 2332, so code that takes the
    // width for the stride shows up here.
    QTest::newRow("premultiplied to RGB888") << QSize(777, 333) << int(QImage::Format_ARGB32_Premultiplied)
                                             << int(QImage::Format_RGB888);
    QTest::newRow("grey to RGB888") << QSize(2049, 513) << int(QImage::Format_Grayscale8) << int(QImage::Format_RGB888);
    QTest::newRow("16-bit to RGB888") << QSize(640, 481) << int(QImage::Format_RGBX64) << int(QImage::Format_RGB888);
    QTest::newRow("indexed to RGB32") << QSize(1000, 999) << int(QImage::Format_Indexed8) << int(QImage::Format_RGB32);
    QTest::newRow("rows wider than a band") << QSize(20000, 7) << int(QImage::Format_RGB32) << int(QImage::Format_RGB888);
    // The smallest picture, where a single row has to make up the whole work.
    QTest::newRow("one pixel") << QSize(1, 1) << int(QImage::Format_ARGB32) << int(QImage::Format_RGB888);
}

void ImageBandsTest::sameAsOneConversion()
{
    QFETCH(QSize, size);
    QFETCH(int, from);
    QFETCH(int, to);
    QImage source = NoisePicture(size.width(), size.height(), QImage::Format(from));
    // convertToFormat leaves this label on its result, so a banded version that drops it fails the
    // colour space check.
    source.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QImage banded = ConvertedInBands(source, QImage::Format(to));
    const QImage whole = source.convertToFormat(QImage::Format(to));
    QCOMPARE(banded.format(), whole.format());
    QCOMPARE(banded.size(), whole.size());
    QCOMPARE(banded.colorSpace(), source.colorSpace());
    QVERIFY(banded == whole);
}

void ImageBandsTest::colourSpaceSameAsOneConversion()
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        QImage source = NoisePicture(1200, 801, format);
        source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QImage whole = source;
        whole.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        // Shares its pixels with source until the conversion writes to it, so the bands must
        // detach it first.
        QImage banded = source;
        QVERIFY(ConvertColourSpaceInBands(banded, QColorSpace(QColorSpace::SRgb)));
        QCOMPARE(banded.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QVERIFY(banded == whole);
        QVERIFY(source != whole);   // the copy shared the pixels and was changed on its own
    }
}

void ImageBandsTest::flattenedOnWhite_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QRgb>("pixel");     // unpremultiplied ARGB
    QTest::addColumn<QRgb>("expected");
    const int argb = QImage::Format_ARGB32;
    const int premultiplied = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("transparent hides its colour") << argb << qRgba(255, 0, 0, 0) << qRgb(255, 255, 255);
    QTest::newRow("opaque stays") << argb << qRgba(10, 20, 30, 255) << qRgb(10, 20, 30);
    // Over white, each channel gets colour + (255 - alpha): 0 + 127 = 127.
    QTest::newRow("half black is grey") << argb << qRgba(0, 0, 0, 128) << qRgb(127, 127, 127);
    QTest::newRow("premultiplied, transparent") << premultiplied << qRgba(0, 0, 0, 0) << qRgb(255, 255, 255);
    // Premultiplying turns blue 255 at alpha 128 into 128, and the white adds 127: 255 again,
    // while red and green end at 127.
    QTest::newRow("premultiplied, half blue") << premultiplied << qRgba(0, 0, 255, 128) << qRgb(127, 127, 255);
}

void ImageBandsTest::flattenedOnWhite()
{
    QFETCH(int, format);
    QFETCH(QRgb, pixel);
    QFETCH(QRgb, expected);
    QImage source(300, 401, QImage::Format_ARGB32);
    // Filled as ARGB32 because pixel is unpremultiplied. A fill after the conversion would store
    // the raw value, with a blue of 255 above its alpha of 128.
    source.fill(pixel);
    source = source.convertToFormat(QImage::Format(format));
    const QImage flat = FlattenedOnWhite(source);
    QCOMPARE(flat.format(), QImage::Format_RGB32);
    QCOMPARE(flat.size(), source.size());
    // The first pixel, the very last one and one in the middle, so that a last band left undone is
    // noticed.
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 400), QPoint(150, 200)})
        QCOMPARE(flat.pixel(p), expected);

    // What a painter shows on a white page, give or take rounding.
    const QImage noise = NoisePicture(513, 257, QImage::Format(format));
    QImage painted(noise.size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    // The painter is a temporary and ends with this statement, before painted is read below.
    QPainter(&painted).drawImage(0, 0, noise);
    const QImage ours = FlattenedOnWhite(noise);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = painted.pixel(x, y);
            QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1
                         && qAbs(qBlue(a) - qBlue(b)) <= 1,
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

// With every thread of Qt's pool held up, a conversion Qt split for the pool could not end;
// ours end on the calling thread.
void ImageBandsTest::neverWaitsOnQtsThreadPool()
{
    QImage big = NoisePicture(3000, 2000, QImage::Format_RGB32);
    big.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With one thread allowed, the single task below takes up the whole pool.
    pool->setMaxThreadCount(1);
    QSemaphore started;
    QSemaphore release;
    // Reports that it runs, then holds its thread until released. The 20 second limit lets a
    // conversion that does wait for the pool finish late, so the test fails instead of hanging.
    pool->start([&] {
        started.release();
        release.tryAcquire(1, 20000);
    });
    // The clock must not start before the task really occupies the thread.
    started.acquire();
    QElapsedTimer timer;
    timer.start();
    QImage converted = ConvertedInBands(big, QImage::Format_RGB888);
    const bool colours = ConvertColourSpaceInBands(big, QColorSpace(QColorSpace::SRgb));
    const QImage flat = FlattenedOnWhite(NoisePicture(3000, 2000, QImage::Format_ARGB32));
    const qint64 took = timer.elapsed();
    release.release();
    // The task uses both semaphores by reference, so it must have ended before they go out of
    // scope.
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    // The checks come last because a failing QVERIFY returns at once, which would leave the pool
    // cut to one thread and the task running.
    QVERIFY(!converted.isNull());
    QVERIFY(colours);
    QVERIFY(!flat.isNull());
    // Below the task's 20 seconds, so a conversion that had to wait for it cannot pass.
    QVERIFY2(took < 15000, "the conversions waited for the pool");
}

KV_TEST_MAIN(ImageBandsTest, QGuiApplication)
#include "ImageBandsTest.moc"
