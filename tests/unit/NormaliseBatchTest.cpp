/*
 * Runs RunNormaliseBatch over lists of good, refused and absent pictures and checks that results
 * reach the commit callback in input order, on the calling thread, whichever worker ends first.
 * The sample files are written once, and each data row spells its input as a string of letters.
 * The commit callback checks each result, notes its index and may ask for cancel or refuse; what
 * it noted is then compared with the summary, the progress report and the files left in the
 * working folder.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "imaging/JpegEncoder.h"
#include "imaging/NormaliseBatch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace ImageTestTools;

class NormaliseBatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void commitsInInputOrder_data();
    void commitsInInputOrder();

private:
    QTemporaryDir m_dir;
    QString m_good;
    QString m_bmp;
    QString m_broken;
    // Empty when heif-enc did not deliver, and rows with the letter h are then skipped.
    QString m_heic;
};

void NormaliseBatchTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_good = m_dir.filePath(QStringLiteral("good.jpg"));
    m_broken = m_dir.filePath(QStringLiteral("broken.jpg"));
    m_bmp = m_dir.filePath(QStringLiteral("picture.bmp"));
    QVERIFY(WriteBytes(m_good, EncodeJpeg(DetailedPicture(640, 480), 90)));
    // A JPEG start marker of two bytes and thirteen of text: it passes for a JPEG by its first
    // bytes but cannot be decoded.
    QVERIFY(WriteBytes(m_broken, QByteArray("\xFF\xD8 not an image", 15)));
    QVERIFY(DetailedPicture(300, 400).save(m_bmp, "BMP"));
    // A phone photo, large enough that its decoder shrinks it (its own threads run inside).
    const QString png = m_dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(DetailedPicture(2080, 1560).save(png));
    m_heic = m_dir.filePath(QStringLiteral("photo.heic"));
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("80"), png, QStringLiteral("-o"), m_heic});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without it ends here too.
    if (!encoder.waitForFinished(120000) || encoder.exitCode() != 0)
        m_heic.clear();
}

void NormaliseBatchTest::commitsInInputOrder_data()
{
    // Files by letter: g a JPEG, b a BMP, h a HEIC, x a refused file, m a missing one (passed
    // over like a refused one: the photo's fault, not the job's).
    QTest::addColumn<QString>("files");
    QTest::addColumn<int>("refuseAt");      // the commit of this index returns false
    QTest::addColumn<int>("cancelAt");      // cancel is asked for during this commit
    // Counts the commit that refuses or cancels as well: a refusal at index 2 follows indexes 0
    // and 1 and gives 3.
    QTest::addColumn<int>("committed");
    QTest::addColumn<int>("end");
    using End = NormaliseBatchSummary::End;
    QTest::newRow("all of them, refused ones too") << "gxbgxxggbx" << -1 << -1 << 10 << int(End::Finished);
    QTest::newRow("photos of every kind") << "hgbhhx" << -1 << -1 << 6 << int(End::Finished);
    QTest::newRow("no file") << "" << -1 << -1 << 0 << int(End::Finished);
    QTest::newRow("a missing file is passed over") << "ggxmgggg" << -1 << -1 << 8 << int(End::Finished);
    QTest::newRow("the commit ends it") << "gggggggg" << 2 << -1 << 3 << int(End::Stopped);
    QTest::newRow("cancelled after the second") << "gggggggg" << -1 << 1 << 2 << int(End::Cancelled);
    QTest::newRow("cancelled after a refused one") << "gxgggggg" << -1 << 1 << 2 << int(End::Cancelled);
}

void NormaliseBatchTest::commitsInInputOrder()
{
    QFETCH(QString, files);
    QFETCH(int, refuseAt);
    QFETCH(int, cancelAt);
    QFETCH(int, committed);
    QFETCH(int, end);
    if (files.contains(u'h') && m_heic.isEmpty())
        QSKIP("heif-enc is missing (Debian package libheif-examples)");
    QStringList paths;
    for (const QChar c : files) {
        paths << (c == u'g' ? m_good : c == u'b' ? m_bmp : c == u'h' ? m_heic : c == u'x' ? m_broken
                                                   : m_dir.filePath(QStringLiteral("missing.jpg")));
    }
    QTemporaryDir working;
    NormaliseBatchSettings settings;
    settings.workingFolder = working.path();
    settings.threads = 3;   // more than one file in flight whenever the batch ends early
    WorkerStatusFlag status{WorkerStatus::Running};
    int total = -1;
    int steps = 0;
    const JobReport report{[&](int n) { total = n; }, [&] { ++steps; }};
    QList<int> order;
    QSet<QString> kept;
    TestMessageSink sink;

    const auto commit = [&](int index, NormaliseResult& r) {
        // QCOMPARE and QVERIFY leave the function with a bare return when they fail, which a
        // lambda returning bool cannot have. In this inner one a failed check still lets the index
        // be noted.
        [&] {
            QCOMPARE(QThread::currentThread(), thread());
            const QChar kind = files[index];
            const NormaliseOutcome expected = kind == u'x' || kind == u'm' ? NormaliseOutcome::Dropped
                                                                           : NormaliseOutcome::Done;
            QCOMPARE(int(r.outcome), int(expected));
            QCOMPARE(r.messages.size(), expected == NormaliseOutcome::Done ? 0 : 1);
            if (!r.messages.isEmpty())
                QCOMPARE(r.messages.first().number, 169);
            if (expected == NormaliseOutcome::Done) {
                QVERIFY(QFileInfo(r.path).isFile());
                // The longer side becomes 1024, small pictures included: 300 x 400 grows to 768 x
                // 1024, and 2080 x 1560 shrinks to 1024 x 768.
                QCOMPARE(QSize(r.width, r.height), kind == u'b' ? QSize(768, 1024) : QSize(1024, 768));
                kept.insert(QFileInfo(r.path).fileName());
            }
        }();
        order << index;
        // Set while this commit runs, so its own file still counts: cancel at index 1 leaves two
        // committed.
        if (index == cancelAt)
            status.store(WorkerStatus::CancelRequested);
        return index != refuseAt;
    };
    const NormaliseBatchSummary summary = RunNormaliseBatch(paths, settings, commit, report, &status);

    QCOMPARE(summary.committed, committed);
    QCOMPARE(int(summary.end), end);
    QCOMPARE(total, int(files.size()));
    QList<int> expectedOrder;
    for (int i = 0; i < committed; ++i)
        expectedOrder << i;
    QCOMPARE(order, expectedOrder);
    // A step for each file the job went on after.
    QCOMPARE(steps, end == int(NormaliseBatchSummary::End::Stopped) ? committed - 1 : committed);
    // The batch itself showed nothing, and left only the committed files: no claim, no file
    // of a result thrown away.
    QVERIFY(sink.numbers().isEmpty());
    // Hidden files are listed too, or a leftover with a leading dot would go unseen.
    const QStringList left = QDir(working.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(QSet<QString>(left.begin(), left.end()), kept);
}

KV_TEST_MAIN(NormaliseBatchTest, QCoreApplication)
#include "NormaliseBatchTest.moc"
