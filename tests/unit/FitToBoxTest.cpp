/*
 * Puts one table of sizes through both forms of FitToBox, the one that changes two floats in place
 * and the one that returns a QSize, and expects the same result from each. The rows cover
 * shrinking, growing and very thin shapes. In image mode the long side is held to 1024 and the
 * short side to 768, whichever way the picture stands; in thumbnail mode both sides are held to
 * 160.
 */
#include "TestEnvironment.h"
#include "imaging/FitToBox.h"

#include <QCoreApplication>
#include <QTest>

class FitToBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fits_data();
    void fits();
};

void FitToBoxTest::fits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    const int image = int(FitMode::Image);
    const int thumbnail = int(FitMode::Thumbnail);
    // 2000 * 1024 / 3000 is 682.67, which rounds to 683.
    QTest::newRow("landscape photo rounds up to 683") << image << QSize(3000, 2000) << QSize(1024, 683);
    QTest::newRow("portrait photo") << image << QSize(2000, 3000) << QSize(683, 1024);
    QTest::newRow("small image grows") << image << QSize(640, 480) << QSize(1024, 768);
    QTest::newRow("square fills the short side") << image << QSize(1000, 1000) << QSize(768, 768);
    // A width of 1024 would need a height of 819, over the limit, so the height sets the scale:
    // 1280 * 768 / 1024 = 960.
    QTest::newRow("5:4 is limited by height") << image << QSize(1280, 1024) << QSize(960, 768);
    QTest::newRow("2:1 grows to the long side") << image << QSize(100, 50) << QSize(1024, 512);
    QTest::newRow("exact box stays") << image << QSize(1024, 768) << QSize(1024, 768);
    QTest::newRow("12 megapixels") << image << QSize(4000, 3000) << QSize(1024, 768);
    QTest::newRow("16:9 slide") << image << QSize(1920, 1080) << QSize(1024, 576);
    QTest::newRow("thin strip keeps a row") << image << QSize(5000, 10) << QSize(1024, 2);
    QTest::newRow("thin column keeps a column") << image << QSize(10, 5000) << QSize(2, 1024);
    // 1024 / 60000 rounds to 0, and an image needs at least one row, so the result is raised to 1.
    QTest::newRow("extreme strip never 0") << image << QSize(60000, 1) << QSize(1024, 1);
    QTest::newRow("1 x 1") << image << QSize(1, 1) << QSize(768, 768);
    QTest::newRow("thumbnail of a landscape slide") << thumbnail << QSize(1024, 683) << QSize(160, 107);
    QTest::newRow("thumbnail of a portrait slide") << thumbnail << QSize(768, 1024) << QSize(120, 160);
    QTest::newRow("thumbnail of 4:3") << thumbnail << QSize(1024, 768) << QSize(160, 120);
    QTest::newRow("thumbnail of the thin strip") << thumbnail << QSize(1024, 2) << QSize(160, 1);
    QTest::newRow("thumbnail of a square") << thumbnail << QSize(768, 768) << QSize(160, 160);
}

void FitToBoxTest::fits()
{
    QFETCH(int, mode);
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    float width = float(source.width());
    float height = float(source.height());
    FitToBox(width, height, FitMode(mode));
    // The casts cut off any fraction, so 683.4 would pass here; the next check rules that out.
    QCOMPARE(QSize(int(width), int(height)), expected);
    QCOMPARE(float(int(width)), width);   // whole numbers come back
    QCOMPARE(FitToBox(source, FitMode(mode)), expected);
}

KV_TEST_MAIN(FitToBoxTest, QCoreApplication)
#include "FitToBoxTest.moc"
