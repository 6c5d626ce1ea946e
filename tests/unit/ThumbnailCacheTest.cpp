/*
 * Makes thumbnails from generated JPEG files and checks when a ThumbnailCache may answer from
 * memory or from its cache file and when it must read the image again. The trick is to overwrite
 * an image with junk after its thumbnail was made: a picture that still comes back can then only
 * be a remembered one. Further tests damage the cache file, prune the cache with Keep, and use one
 * cache from several threads. Qt Test calls init before each test function and data row, so they
 * all start with a new folder and no cache file.
 */
#include "ImageFixtures.h"
#include "TestEnvironment.h"
#include "imaging/ThumbnailCache.h"
#include "imaging/ThumbnailCacheFile.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

// The strip's thumbnails without a window: made once, taken from memory or the cache file while
// their files stay the same, made again when a file changes.
class ThumbnailCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cacheFileStandsInForTheImage_data();
    void cacheFileStandsInForTheImage();
    void unreadableCacheFileIsIgnored_data();
    void unreadableCacheFileIsIgnored();
    void onlyListedThumbnailsAreWritten();
    void manyThreadsAtOnce();

private:
    // Pads the number to three digits, so Image(2) is img-002.jpg, a name under which
    // FillPresentation has put an image in the folder.
    QString Image(int i) const { return QStringLiteral("img-%1.jpg").arg(i, 3, 10, QLatin1Char('0')); }
    QString CachePath() const { return m_dir->filePath(QStringLiteral("thumbnail.dat")); }
    // Replaces the image's bytes by a file of the same size that is no picture, keeping its time
    // (or moving it by shiftMs), so only the remembered thumbnail can still show it.
    bool Spoil(const QString& name, qint64 shiftMs = 0) const;

    // Assigning a new folder in init destroys the previous one, which deletes its files, so
    // nothing is carried over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    Presentation m_presentation;
};

void ThumbnailCacheTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    ImageFixtures::FillPresentation(m_presentation, m_dir->path(), 3, QSize(640, 480));
}

bool ThumbnailCacheTest::Spoil(const QString& name, qint64 shiftMs) const
{
    QFile file(m_dir->filePath(name));
    // ReadWrite keeps the present contents and length; WriteOnly alone would truncate the file
    // before its size is read.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Read before the write, because writing changes the modification time.
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    const QByteArray junk(int(file.size()), 'x');
    if (!file.seek(0) || file.write(junk) != junk.size())
        return false;
    // Closing flushes the buffered bytes. If the time were set first, a later flush could replace
    // it with the current time. The file is opened again because setFileTime works on an open
    // file.
    file.close();
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(modified.addMSecs(shiftMs), QFileDevice::FileModificationTime);
}

void ThumbnailCacheTest::cacheFileStandsInForTheImage_data()
{
    QTest::addColumn<qint64>("shiftMs");
    QTest::addColumn<bool>("shown");
    QTest::newRow("file unchanged: from the cache") << qint64(0) << true;
    QTest::newRow("file newer: made again, unreadable") << qint64(5000) << false;
}

void ThumbnailCacheTest::cacheFileStandsInForTheImage()
{
    QFETCH(qint64, shiftMs);
    QFETCH(bool, shown);
    {
        ThumbnailCache first(QSize(160, 120));
        first.SetCacheFile(CachePath());
        const QImage made = first.Make(m_dir->path(), Image(2));
        QCOMPARE(made.size(), QSize(160, 120));
        // Written before the image is spoiled, so the entry describes the good file. Image(1) was
        // listed but not made by this cache, and the write must succeed all the same.
        QVERIFY(first.WriteCacheFile({Image(1), Image(2)}));
        // In memory, the same cache needs the file no more either.
        QVERIFY(Spoil(Image(2), shiftMs));
        // With a shift of 0 the size and time are as before and the thumbnail is returned. With
        // 5000 ms the file looks changed, Make turns to the junk bytes and gives a null image.
        QCOMPARE(!first.Make(m_dir->path(), Image(2)).isNull(), shown);
    }
    // A new cache (the next list, the next run) reads the file the first one wrote.
    ThumbnailCache second(QSize(160, 120));
    second.SetCacheFile(CachePath());
    const QImage again = second.Make(m_dir->path(), Image(2));
    QCOMPARE(!again.isNull(), shown);
    if (shown) {
        QCOMPARE(again.size(), QSize(160, 120));
        // Image 2 is expected in hue 74, which is 2 * 37. Scaling and JPEG compression alter
        // colours slightly, hence the margin of less than 16 for red and green.
        const QColor expected = QColor::fromHsv((2 * 37) % 360, 160, 200);
        const QColor corner = again.pixelColor(4, 4);
        QVERIFY2(std::abs(corner.red() - expected.red()) < 16 && std::abs(corner.green() - expected.green()) < 16,
                 qPrintable(corner.name()));
        QVERIFY(second.IsCurrent(Image(2), ThumbnailCache::StampOf(m_dir->filePath(Image(2)))));
    }
}

void ThumbnailCacheTest::unreadableCacheFileIsIgnored_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not ours") << QByteArray("GIF89a");
    // The length 10 is given explicitly because the literal contains a zero byte, at which a plain
    // conversion from a C string would stop.
    QTest::newRow("count larger than the file") << QByteArray("KVTC\x01\x00\xff\xff\xff\xff", 10);
}

void ThumbnailCacheTest::unreadableCacheFileIsIgnored()
{
    QFETCH(QByteArray, contents);
    QVERIFY(ImageFixtures::WriteFile(CachePath(), contents));
    ThumbnailCache cache(QSize(160, 120));
    cache.SetCacheFile(CachePath());
    // The contents are useless, so the thumbnail has to come from the image itself, at the full
    // size asked for.
    QCOMPARE(cache.Make(m_dir->path(), Image(1)).size(), QSize(160, 120));
    // The file is made whole again.
    QVERIFY(cache.WriteCacheFile({Image(1)}));
    QFile file(CachePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<CachedThumbnail> entries;
    QVERIFY(ParseThumbnailCache(file.readAll(), &entries));
    QCOMPARE(entries.size(), 1);
}

void ThumbnailCacheTest::onlyListedThumbnailsAreWritten()
{
    ThumbnailCache cache(QSize(160, 120));
    cache.SetCacheFile(CachePath());
    for (int i = 1; i <= 3; ++i)
        QVERIFY(!cache.Make(m_dir->path(), Image(i)).isNull());
    QVERIFY(cache.Make(m_dir->path(), QStringLiteral("missing.jpg")).isNull());
    // Keep forgets what is not in its list, so Image(2) is no longer current although its file is
    // unchanged.
    cache.Keep({Image(3), Image(1)});
    QVERIFY(!cache.IsCurrent(Image(2), ThumbnailCache::StampOf(m_dir->filePath(Image(2)))));
    // In the list's order; an unreadable or forgotten name is not written.
    QVERIFY(cache.WriteCacheFile({Image(3), QStringLiteral("missing.jpg"), Image(2), Image(1)}));
    QFile file(CachePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<CachedThumbnail> entries;
    QVERIFY(ParseThumbnailCache(file.readAll(), &entries));
    QStringList names;
    for (const CachedThumbnail& entry : entries)
        names << entry.name;
    // Four names were asked for and two are written: missing.jpg never gave a thumbnail and
    // Image(2) was dropped by Keep.
    QCOMPARE(names, (QStringList{Image(3), Image(1)}));

    // Without SetCacheFile there is no path to write to, and WriteCacheFile reports this as false.
    ThumbnailCache nowhere(QSize(160, 120));
    QVERIFY(!nowhere.WriteCacheFile({Image(1)}));
}

void ThumbnailCacheTest::manyThreadsAtOnce()
{
    // What the strip does: several workers make thumbnails while the GUI thread asks and prunes.
    ImageFixtures::FillPresentation(m_presentation, m_dir->path(), 24, QSize(320, 240));
    ThumbnailCache cache(QSize(160, 120));
    cache.SetCacheFile(CachePath());
    std::vector<std::thread> workers;
    std::atomic<int> made{0};
    for (int w = 0; w < 4; ++w) {
        // w is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because the threads are joined before these locals go
        // away.
        workers.emplace_back([&, w] {
            // The stride of 4 shares out the images without overlap: worker 0 makes 1, 5 to 21,
            // worker 3 makes 4, 8 to 24, six each.
            for (int i = 1 + w; i <= 24; i += 4)
                made += cache.Make(m_dir->path(), Image(i)).isNull() ? 0 : 1;
        });
    }
    QStringList all;
    for (int i = 1; i <= 24; ++i)
        all << Image(i);
    // Keep gets the full list in each round, so pruning during the work must not lose a thumbnail,
    // whether finished or still being made.
    for (int round = 0; round < 50; ++round) {
        cache.Keep(all);
        (void)cache.IsCurrent(Image(1 + round % 24), ThumbnailCache::StampOf(m_dir->filePath(Image(1))));
    }
    // Joining comes before the count is compared and the file is written; otherwise some
    // thumbnails could still be missing.
    for (std::thread& worker : workers)
        worker.join();
    QCOMPARE(made.load(), 24);
    QVERIFY(cache.WriteCacheFile(all));
    // This cache makes just one thumbnail before all 24 names are asked for, so the other 23 can
    // be current only through the cache file.
    ThumbnailCache reread(QSize(160, 120));
    reread.SetCacheFile(CachePath());
    (void)reread.Make(m_dir->path(), Image(1));
    for (const QString& name : all)
        QVERIFY(reread.IsCurrent(name, ThumbnailCache::StampOf(m_dir->filePath(name))));
}

KV_TEST_MAIN(ThumbnailCacheTest, QGuiApplication)
#include "ThumbnailCacheTest.moc"
