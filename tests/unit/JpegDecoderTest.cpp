#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/JpegDecoder.h"
#include "imaging/NormaliseBatch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace ImageTestTools;

namespace {

// A progressive JPEG of one flat colour as an encoder writes it: ten scans, the last of which
// (the final refinement of the luma's detail) holds a few bytes only.
QByteArray FlatProgressiveJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(128, 160, 192));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

int ScanCount(const QByteArray& jpeg)
{
    return int(jpeg.count(QByteArray("\xFF\xDA", 2)));
}

// The same file with its last scan repeated until it has `scans` of them: each costs a pass over
// the whole picture.
QByteArray WithScans(const QByteArray& jpeg, int scans)
{
    const qsizetype last = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    const QByteArray scan = jpeg.mid(last, end - last);
    return jpeg.left(end) + scan.repeated(scans - ScanCount(jpeg)) + jpeg.mid(end);
}

} // namespace

class JpegDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void boundsScans_data();
    void boundsScans();
    void cancelStopsDecode();
    void batchCommitsNoImageWhoseDecodeWasCancelled();

private:
    QByteArray m_progressive;
};

namespace {

qint64 ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

void JpegDecoderTest::initTestCase()
{
    // 12 MP, as a camera photo: each scan about 4 ms.
    m_progressive = FlatProgressiveJpeg(QSize(4000, 3000));
    QCOMPARE(ScanCount(m_progressive), 10);
}

void JpegDecoderTest::boundsScans_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<bool>("taken");
    QTest::newRow("as written") << 10 << true;
    QTest::newRow("up to the limit") << MaxJpegScans << true;
    QTest::newRow("one more") << MaxJpegScans + 1 << false;
    // 1.2 MB that cost three minutes before the limit.
    QTest::newRow("forty thousand") << 40000 << false;
}

void JpegDecoderTest::boundsScans()
{
    QFETCH(int, scans);
    QFETCH(bool, taken);
    const QByteArray jpeg = scans == 10 ? m_progressive : WithScans(m_progressive, scans);
    QCOMPARE(ScanCount(jpeg), scans);
    ImageFailure failure = ImageFailure::Unknown;
    // The decode's own processor time: a busy machine (a parallel test run on two cores) must not
    // make it look slow; without the bound this file costs minutes.
    const qint64 before = ThreadCpuMs();
    const QImage image = DecodeJpeg(jpeg, QSize(1024, 768), &failure);
    const qint64 ms = ThreadCpuMs() - before;
    QCOMPARE(!image.isNull(), taken);
    if (taken) {
        QCOMPARE(image.size(), QSize(1500, 1125));   // shrunk by 3/8, still covering the box
        QImage flat(image.size(), QImage::Format_RGB888);
        flat.fill(QColor(128, 160, 192));
        QVERIFY(MaxDifference(image, flat) <= 2);
    } else {
        QCOMPARE(int(failure), int(ImageFailure::TooManyScans));
        QVERIFY2(ms < 2000, qPrintable(QStringLiteral("%1 ms of processor time").arg(ms)));
    }
}

void JpegDecoderTest::cancelStopsDecode()
{
    WorkerStatusFlag status{WorkerStatus::CancelRequested};
    ImageFailure failure = ImageFailure::Unknown;
    QVERIFY(DecodeJpeg(m_progressive, QSize(), &failure, &status).isNull());
    QCOMPARE(int(failure), int(ImageFailure::Cancelled));
    status.store(WorkerStatus::Running);
    QVERIFY(!DecodeJpeg(m_progressive, QSize(), &failure, &status).isNull());
}

void JpegDecoderTest::batchCommitsNoImageWhoseDecodeWasCancelled()
{
    // Cancel pressed while the first photo decodes: that photo is not committed (not added, and
    // nothing said about it).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(WriteBytes(photo, m_progressive));
    const QString working = dir.filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(working));
    NormaliseBatchSettings settings;
    settings.workingFolder = working;
    settings.threads = 2;
    WorkerStatusFlag status{WorkerStatus::CancelRequested};
    int commits = 0;
    const NormaliseBatchSummary summary = RunNormaliseBatch(
        {photo, photo, photo}, settings, [&](int, NormaliseResult&) { return ++commits, true; }, {}, &status);
    QCOMPARE(commits, 0);
    QCOMPARE(summary.committed, 0);
    QCOMPARE(int(summary.end), int(NormaliseBatchSummary::End::Cancelled));
    QVERIFY(QDir(working).isEmpty());
}

KV_TEST_MAIN(JpegDecoderTest, QCoreApplication)
#include "JpegDecoderTest.moc"
