/*
 * Runs the normalise command of kvpx on pictures made on the spot and checks its exit status, what
 * it prints and which files it leaves in the output folder. Source() writes most inputs below one
 * temporary folder that all the tests share, so initTestCase has to make its subfolders first.
 * Most tests then go through RunKvpx and compare the status, out and err it returns; the signal
 * test starts the program as a QProcess, because it needs a process id while the run is going on.
 * Tests that expect results write to output folders of their own, since a name already taken there
 * would change the names expected.
 */
#include "ImageTestTools.h"
#include "KvpxRun.h"
#include "ScopedTmpfs.h"
#include "TestEnvironment.h"
#include "app/Messages.h"
#include "app/MessageFormat.h"
#include "app/TextTable.h"
#include "imaging/JpegEncoder.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace ImageTestTools;

// Qt Test calls the private slots in order on one object, initTestCase first, and runs a test once
// for each row of its _data slot. A QFETCH must use the name and type of a column declared there.
// What one row leaves in m_dir is still there for the next.
class NormaliseCommandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void jsonReportsEveryInputInOrder();
    void plainOutputAndQuality();
    void keepsFilesItDidNotWrite_data();
    void keepsFilesItDidNotWrite();
    void photoFaultsPassOver_data();
    void photoFaultsPassOver();
    void fullFolderLeavesTheRestUnbegun();
    void messagesAndProgressInInputOrder();
    void usageErrors_data();
    void usageErrors();
    void qualityFromTheSettings_data();
    void qualityFromTheSettings();
    void signalEndsCleanly_data();
    void signalEndsCleanly();

private:
    QString Source(const QString& name, const QByteArray& data);
    // Lives as long as the test object and is deleted with all inputs and results below it.
    QTemporaryDir m_dir;
};

void NormaliseCommandTest::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the other tests, so none of them has to check
    // the folder again.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("in/sub")));
}

// Writes an input below in/ and returns its full path, or an empty string when the write failed.
// The name may contain a subfolder, but only one that initTestCase has made.
QString NormaliseCommandTest::Source(const QString& name, const QByteArray& data)
{
    const QString path = m_dir.filePath(QStringLiteral("in/") + name);
    return WriteBytes(path, data) ? path : QString();
}

void NormaliseCommandTest::jsonReportsEveryInputInOrder()
{
    QByteArray bmp;
    {
        // The buffer writes straight into bmp, so it is closed at the end of this block before bmp
        // is used as an input.
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(DetailedPicture(300, 400).save(&buffer, "BMP"));
    }
    // Three inputs, a.jpg, sub/a.bmp and a.jpeg, would all become a.jpg in the one output folder.
    // The results are numbered in input order, and the broken file between them uses up no number.
    const QStringList files{
        Source(QStringLiteral("a.jpg"), EncodeJpeg(DetailedPicture(1600, 1200), 90)),
        Source(QStringLiteral("sub/a.bmp"), bmp),
        Source(QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8 not really", 13)),
        Source(QStringLiteral("a.jpeg"), EncodeJpeg(DetailedPicture(100, 50), 90)),
        Source(QStringLiteral("wide.jpg"), EncodeJpeg(DetailedPicture(2000, 1000), 90)),
    };
    const QString outDir = m_dir.filePath(QStringLiteral("out-json"));
    const KvpxRun r = RunKvpx(QStringList{QStringLiteral("normalise"), QStringLiteral("--json"),
                                         QStringLiteral("-o"), outDir} + files);
    QCOMPARE(r.status, 1);   // one was dropped
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray a = doc.array();
    QCOMPARE(a.size(), files.size());
    const QStringList outcomes{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("dropped"),
                               QStringLiteral("done"), QStringLiteral("done")};
    // The null name marks the dropped input, whose "output" must be null in the JSON.
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("a-2.jpg"), QString(),
                            QStringLiteral("a-3.jpg"), QStringLiteral("wide.jpg")};
    // The longer side becomes 1024, whether that shrinks or enlarges: 1600x1200 times 0.64 is
    // 1024x768, 300x400 times 2.56 is 768x1024, and 100x50 times 10.24 is 1024x512. For the
    // dropped file, toInt() gives 0 for a zero as well as for a missing or null value.
    const QList<QSize> sizes{{1024, 768}, {768, 1024}, {0, 0}, {1024, 512}, {1024, 512}};
    for (int i = 0; i < a.size(); ++i) {
        const QJsonObject o = a[i].toObject();
        QCOMPARE(o.value(QStringLiteral("source")).toString(), files[i]);
        QCOMPARE(o.value(QStringLiteral("outcome")).toString(), outcomes[i]);
        QCOMPARE(QSize(o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt()), sizes[i]);
        if (names[i].isEmpty()) {
            QVERIFY(o.value(QStringLiteral("output")).isNull());
        } else {
            const QString output = o.value(QStringLiteral("output")).toString();
            QCOMPARE(QFileInfo(output).fileName(), names[i]);
            QImage decoded;
            QVERIFY(decoded.load(output));
            QCOMPARE(decoded.size(), sizes[i]);
        }
    }
    // Only the results are left in the folder, and the progress went to stderr.
    QCOMPARE(QDir(outDir).entryList(QDir::Files),
             (QStringList{QStringLiteral("a-2.jpg"), QStringLiteral("a-3.jpg"), QStringLiteral("a.jpg"),
                          QStringLiteral("wide.jpg")}));
    // The count includes the dropped file, so it still reaches the total.
    QVERIFY(r.err.contains(QLatin1String("5/5")));
    // The refused file is named, and why.
    QVERIFY(r.err.contains(FormatMessageText(TextTable::BuiltIn()->Text(1260), {QStringLiteral("broken.jpg")}) + u' ' + TextTable::BuiltIn()->Text(1113)));
}

// The same source goes through twice, once at quality 30 and once at the default, and the first
// result must be the smaller file. Which quality exactly was used is checked by
// qualityFromTheSettings.
void NormaliseCommandTest::plainOutputAndQuality()
{
    const QString source = Source(QStringLiteral("q.jpg"), EncodeJpeg(DetailedPicture(1024, 768), 95));
    const QString low = m_dir.filePath(QStringLiteral("out-low"));
    const QString high = m_dir.filePath(QStringLiteral("out-high"));
    const KvpxRun a = RunKvpx({QStringLiteral("normalise"), QStringLiteral("--quality"), QStringLiteral("30"),
                              QStringLiteral("-o"), low, source});
    const KvpxRun b = RunKvpx({QStringLiteral("normalise"), QStringLiteral("-o"), high, source});
    QCOMPARE(a.status, 0);
    QCOMPARE(b.status, 0);
    QCOMPARE(a.out, source + QStringLiteral(" -> ") + low + QStringLiteral("/q.jpg (1024x768)\n"));
    QVERIFY(a.err.isEmpty());   // no progress lines for a single file
    QVERIFY(QFileInfo(low + QStringLiteral("/q.jpg")).size() < QFileInfo(high + QStringLiteral("/q.jpg")).size());
}

void NormaliseCommandTest::keepsFilesItDidNotWrite_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("output");
    QTest::newRow("kept: the result takes the next name") << false << QStringLiteral("k-2.jpg");
    QTest::newRow("--force replaces it") << true << QStringLiteral("k.jpg");
}

// A DIR/<name>.jpg that was there before the run is someone's file, not a result of this run.
void NormaliseCommandTest::keepsFilesItDidNotWrite()
{
    QFETCH(bool, force);
    QFETCH(QString, output);
    const QString source = Source(QStringLiteral("k.jpg"), EncodeJpeg(DetailedPicture(320, 240), 90));
    QTemporaryDir outDir;
    QVERIFY(WriteBytes(outDir.filePath(QStringLiteral("k.jpg")), "the user's own file"));
    // The list starts with the command word, so inserting at index 1 puts --force directly behind
    // it.
    QStringList args{QStringLiteral("normalise"), QStringLiteral("-o"), outDir.path(), source};
    if (force)
        args.insert(1, QStringLiteral("--force"));
    const KvpxRun r = RunKvpx(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, source + QStringLiteral(" -> ") + outDir.filePath(output) + QStringLiteral(" (1024x768)\n"));
    QFile kept(outDir.filePath(QStringLiteral("k.jpg")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // One comparison serves both rows: the old bytes must still be there without --force and must
    // be gone with it.
    QCOMPARE(kept.readAll() == QByteArray("the user's own file"), !force);
}

void NormaliseCommandTest::photoFaultsPassOver_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("over the read bound") << QStringLiteral("too large");
    QTest::newRow("a pipe under the name") << QStringLiteral("pipe");
    QTest::newRow("a result name too long for the folder") << QStringLiteral("long name");
}

// A photo that cannot be taken is passed over; the files after it are done.
void NormaliseCommandTest::photoFaultsPassOver()
{
    QFETCH(QString, fault);
    const QString good = Source(QStringLiteral("good.jpg"), EncodeJpeg(DetailedPicture(800, 600), 90));
    const QString good2 = Source(QStringLiteral("good2.jpg"), EncodeJpeg(DetailedPicture(600, 800), 90));
    // For "missing" nothing is ever made under this path, which is the whole fault. replace()
    // changes the string it is called on, so it works on a copy; fault itself is compared again
    // below.
    QString bad = m_dir.filePath(QStringLiteral("in/bad-") + QString(fault).replace(u' ', u'-') + QStringLiteral(".jpg"));
    if (fault == QLatin1String("too large")) {
        QFile file(bad);
        // resize() sets the length without the test having to write 300 MiB of data.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(300LL * 1024 * 1024));
    } else if (fault == QLatin1String("pipe")) {
        // mkfifo fails if the name exists. Nobody writes to this pipe, so a run that simply opened
        // it for reading would wait for ever.
        QFile::remove(bad);
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    } else if (fault == QLatin1String("long name")) {
        // 255 characters are a name the folder takes; the result's ".jpg" makes it 257.
        bad = Source(QString(253, u'L') + QStringLiteral(".j"), EncodeJpeg(DetailedPicture(320, 240), 90));
        QVERIFY(!bad.isEmpty());
    }
    const QString outDir = m_dir.filePath(QStringLiteral("out-fault-") + QString(fault).replace(u' ', u'-'));
    const KvpxRun r = RunKvpx({QStringLiteral("normalise"), QStringLiteral("--json"), QStringLiteral("-o"), outDir,
                              good, bad, good2});
    QCOMPARE(r.status, 1);
    const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(a.size(), 3);
    QCOMPARE(a[0].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
    QCOMPARE(a[1].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("dropped"));
    QCOMPARE(a[2].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
    QCOMPARE(QDir(outDir).entryList(QDir::Files), (QStringList{QStringLiteral("good.jpg"), QStringLiteral("good2.jpg")}));
    // In the long name row the source itself can be read and only its result cannot be stored, so
    // that row is checked by status and outcome alone.
    if (fault != QLatin1String("long name"))
        QVERIFY2(r.err.contains(FormatMessageText(TextTable::BuiltIn()->Text(1260), {QFileInfo(bad).fileName()})), qPrintable(r.err));
}

// Only a failure of the output folder stops the rest.
void NormaliseCommandTest::fullFolderLeavesTheRestUnbegun()
{
    // The file system is so small that the results use it up during the run. How many fit is left
    // open; only the last of the five inputs must be reported as stopped.
    ScopedTmpfs full("size=64k");
    if (!full.Mounted())
        QSKIP("needs root to mount a file system");
    const QString good = Source(QStringLiteral("noisy.jpg"), EncodeJpeg(DetailedPicture(1600, 1200), 95));
    const KvpxRun r = RunKvpx({QStringLiteral("normalise"), QStringLiteral("--json"), QStringLiteral("-o"),
                              full.Path(), good, good, good, good, good});
    QCOMPARE(r.status, 1);
    const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(a.size(), 5);
    QCOMPARE(a[4].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("stopped"));
    QVERIFY(a[4].toObject().value(QStringLiteral("output")).isNull());
    int done = 0;
    for (const QJsonValue& v : a)
        done += v.toObject().value(QStringLiteral("outcome")).toString() == QLatin1String("done");
    // A partly written result left behind would make more files than there are "done" entries.
    QCOMPARE(QDir(full.Path()).entryList(QDir::Files).size(), done);
}

void NormaliseCommandTest::messagesAndProgressInInputOrder()
{
    // Many refused files: the workers run ahead, yet each file's message comes right before its
    // progress line, all in input order, as if they were done one after the other.
    const QString good = Source(QStringLiteral("small.jpg"), EncodeJpeg(DetailedPicture(64, 48), 90));
    // The space after \xD8 ends the escape; without it the b would be read as one more hex digit.
    const QString bad = Source(QStringLiteral("bad.jpg"), QByteArray("\xFF\xD8 broken", 9));
    QStringList files;
    // Inputs 0, 3, 6, 9, 12 and 15 are good and the other 11 are refused, which makes 17 progress
    // lines and 11 messages, 28 lines in all.
    for (int i = 0; i < 17; ++i)
        files << (i % 3 == 0 ? good : bad);
    const KvpxRun r = RunKvpx(QStringList{QStringLiteral("normalise"), QStringLiteral("-o"),
                                         m_dir.filePath(QStringLiteral("out-order"))} + files);
    QCOMPARE(r.status, 1);
    QStringList expected;
    for (int i = 0; i < files.size(); ++i) {
        const bool refused = files[i] == bad;
        if (refused)
            expected << QStringLiteral("kvpx: ") + FormatMessageText(TextTable::BuiltIn()->Text(1260), {QStringLiteral("bad.jpg")})
                            + u' ' + TextTable::BuiltIn()->Text(1113);   // named, and why, on one line
        // The two-string arg() fills %2 and %3 in one pass, so a percent sign in the path is not
        // taken for a place to fill.
        expected << QStringLiteral("kvpx normalise: %1/17 %2: %3").arg(i + 1).arg(files[i],
                        refused ? Text(1420) : Text(1419));
    }
    QCOMPARE(r.err.split(u'\n', Qt::SkipEmptyParts), expected);
}

void NormaliseCommandTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // No such file is made here. A missing input gives status 1, as photoFaultsPassOver shows, so
    // status 2 tells that the arguments themselves were refused.
    const QString f = QStringLiteral("x.jpg");
    QTest::newRow("no output folder") << QStringList{f} << 2;
    QTest::newRow("no files") << QStringList{QStringLiteral("-o"), QStringLiteral("d")} << 2;
    QTest::newRow("quality 0") << QStringList{QStringLiteral("--quality"), QStringLiteral("0"),
                                              QStringLiteral("-o"), QStringLiteral("d"), f} << 2;
    QTest::newRow("quality not a number") << QStringList{QStringLiteral("--quality"), QStringLiteral("high"),
                                                         QStringLiteral("-o"), QStringLiteral("d"), f} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral("-o"),
                                                   QStringLiteral("d"), f} << 2;
    QTest::newRow("-o without a value") << QStringList{f, QStringLiteral("-o")} << 2;
}

void NormaliseCommandTest::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const KvpxRun r = RunKvpx(QStringList{QStringLiteral("normalise")} + args);
    QCOMPARE(r.status, status);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QLatin1String("kvpx normalise")));
}

void NormaliseCommandTest::qualityFromTheSettings_data()
{
    QTest::addColumn<QByteArray>("settings");   // the settings file; empty: there is none
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("quality");
    const QByteArray low = "[KVPX INIT DATA]\r\nQUALITY_L=30\r\n";
    QTest::newRow("no settings file") << QByteArray() << QStringList{} << 92;
    QTest::newRow("QUALITY_L of the settings") << low << QStringList{} << 30;
    QTest::newRow("the option overrides the settings") << low << QStringList{QStringLiteral("--quality"), QStringLiteral("80")} << 80;
    // 101 is not cut to 100 but gives 92, as if there were no settings file. This row also ends
    // its lines with a bare \n, where the rows above use \r\n.
    QTest::newRow("a value out of range is corrected") << QByteArray("[KVPX INIT DATA]\nQUALITY_L=101\n") << QStringList{} << 92;
}

// The quality is read back from the result: its main quantisation table must equal that of a
// picture encoded at the expected quality. The table depends on the quality and not on the
// picture, so 8x8 pixels are enough for the comparison.
void NormaliseCommandTest::qualityFromTheSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, options);
    QFETCH(int, quality);
    const SettingsFileFixture fixture(settings);
    QVERIFY(fixture.Placed());
    const QString source = Source(QStringLiteral("settings.jpg"), EncodeJpeg(DetailedPicture(640, 480), 95));
    // A folder of its own: a run never replaces the result of another.
    const QTemporaryDir out;
    const QString folder = out.path();
    const KvpxRun r = RunKvpx(QStringList{QStringLiteral("normalise"), QStringLiteral("-o"), folder, source} + options);
    QCOMPARE(r.status, 0);
    const QByteArray written = ReadBytes(folder + QStringLiteral("/settings.jpg"));
    // Two empty tables would compare as equal, so the table must be known to exist first.
    QVERIFY(!MainQuantisationTable(written).isEmpty());
    QCOMPARE(MainQuantisationTable(written), MainQuantisationTable(EncodeJpeg(DetailedPicture(8, 8), quality)));
    // Nothing is made for the settings either.
    QVERIFY(fixture.Untouched());
    QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               + QStringLiteral("/Korvantaplex_Files")));
}

void NormaliseCommandTest::signalEndsCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void NormaliseCommandTest::signalEndsCleanly()
{
    // kvpx normalise as a process of its own, signalled once its first result is there: it ends
    // by itself, and the folder holds whole results only, no temporary file.
    QFETCH(int, signal);
    QStringList args{QStringLiteral("normalise"), QStringLiteral("-o"), m_dir.filePath(QStringLiteral("signalled"))};
    // Taken now, while the folder is still the last argument; the photos are appended after it.
    const QString out = args.last();
    // All rows use this folder. Results of the row before would end the wait below at once and be
    // counted as this run's.
    QDir(out).removeRecursively();
    // Each photo three times over (the later ones take "-2", "-3"): enough work that the signal
    // comes before the end even on many cores.
    for (int i = 0; i < 72; ++i) {
        // i % 24 gives 24 different photos for 72 arguments: i = 24 names noise-0.jpg again, which
        // then exists and is not made anew. Later rows reuse all of them.
        const QString path = m_dir.filePath(QStringLiteral("in/noise-%1.jpg").arg(i % 24));
        if (!QFile::exists(path))
            QVERIFY(NoisePicture(QSize(800, 600), quint32(i + 1)).save(path, "JPEG", 95));
        args.append(path);
    }
    QProcess kvpx;
    kvpx.setStandardErrorFile(QProcess::nullDevice());
    kvpx.setStandardOutputFile(QProcess::nullDevice());
    kvpx.start(KvpxExecutable(), args);
    QVERIFY(kvpx.waitForStarted());
    QDeadlineTimer limit(60000);
    // A result, not a working file of one in flight (those are "C43*.jpg" in the same folder).
    while (QDir(out).entryList({QStringLiteral("noise-*.jpg")}, QDir::Files).isEmpty() && !limit.hasExpired()
           && kvpx.state() == QProcess::Running)
        QThread::usleep(500);
    // processId() is 0 for a process that has ended, and kill() with 0 would signal the test's own
    // process group.
    QVERIFY(kvpx.state() == QProcess::Running);
    QCOMPARE(::kill(pid_t(kvpx.processId()), signal), 0);
    QVERIFY(kvpx.waitForFinished(60000));
    // A process that the signal itself had ended would show as CrashExit. NormalExit with code 1
    // means that it took the signal and left on its own.
    QCOMPARE(kvpx.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kvpx.exitCode(), 1);
    // Hidden files are listed too, so that a temporary file with a leading dot would be found.
    const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(!left.isEmpty());
    // With 72 results the run would have been complete, and the signal would have interrupted
    // nothing.
    QVERIFY(left.size() < 72);
    for (const QString& name : left) {
        QVERIFY2(name.startsWith(QLatin1String("noise-")) && name.endsWith(QLatin1String(".jpg")), qPrintable(name));
        QVERIFY2(!QImage(QDir(out).filePath(name)).isNull(), qPrintable(name));
    }
}

// Pictures are handled as QImage only, which needs no QGuiApplication.
KV_TEST_MAIN(NormaliseCommandTest, QCoreApplication)
#include "NormaliseCommandTest.moc"
