/*
 * Tests the check command by running kvpx on a small presentation, Talk with three images, written
 * into a temporary folder. The helpers build image and .plf bytes with the program's own encoders,
 * put them on disk and turn a JSON report back into pairs of file and text. Each row of
 * damaged_data holds one change to the good folder with the image count and problems it must lead
 * to, and damaged applies it to a fresh folder. The remaining tests cover accepted folders, the
 * plain-text summary and the limit on entries looked at.
 */
#include "KvpxRun.h"
#include "TestEnvironment.h"
#include "Utf16Bytes.h"
#include "app/MessageFormat.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "imaging/ExifHeaderWriter.h"
#include "imaging/JpegEncoder.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

// A stick folder as the program stores it, and damaged copies of it, each checked by kvpx check.
class CheckCommandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each private slot as a test, except that damaged_data, by its suffix, supplies
    // the rows for damaged.
    void goodFolderAndFile();
    void imageStoredWithoutADot();
    void damaged_data();
    void damaged();
    void summaryListsEveryProblem();
    void summaryEscapesControlCharacters();
    void stopsAtFiveHundredEntries();
};

namespace {

using Damage = std::function<void(const QString& folder)>;
using Problem = QPair<QString, QString>;   // file, text

QImage Picture(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(QColor(40, 90, 160));
    return image;
}

// An image file as the program stores it: our Exif header, a thumbnail, the image's segments.
QByteArray StoredImage(const QByteArray& jpeg, QSize size)
{
    // The thumbnail keeps the proportions within 160 x 120: 1024 x 768 gives 160 x 120, and 768 x
    // 1024 gives 90 x 120.
    const QByteArray thumbnail = EncodeJpeg(Picture(size.scaled(160, 120, Qt::KeepAspectRatio)), 75);
    bool ok = false;
    const QByteArray bytes = BuildExifJpeg(jpeg, thumbnail, size.width(), size.height(), 1, &ok);
    Q_ASSERT(ok);
    return bytes;
}

QByteArray StoredImage(QSize size = QSize(1024, 768))
{
    return StoredImage(EncodeJpeg(Picture(size), 85), size);
}

// Uses Qt's writer because the tests need what EncodeJpeg is not asked for here: a progressive
// scan, or a single grey component from a Grayscale8 image.
QByteArray QtJpeg(const QImage& image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    // WriteOnly truncates, so writing to the name of a good image replaces it whole. The folder
    // must exist already.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray PlfBytes(const QStringList& names)
{
    // The names are stored in the order given and need no files on disk, so a row can write a .plf
    // that disagrees with its folder.
    Presentation record;
    record.SetInterval(10);
    record.SetEffect(1537);
    for (const QString& name : names)
        record.AppendPlain(name, 0, 0);
    return PresentationFileBytes(record);
}

QStringList Names(int count)
{
    QStringList names;
    // Numbers start at 1 and are padded to three digits: 1 gives Talk-001.jpg and 501 gives
    // Talk-501.jpg.
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("Talk-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

// Talk/Talk.plf with three images, as a save leaves it.
QString MakeGoodFolder(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("Talk"));
    QDir().mkpath(folder);
    Write(folder + QStringLiteral("/Talk.plf"), PlfBytes(Names(3)));
    Write(folder + QStringLiteral("/Talk-001.jpg"), StoredImage());
    // An upright image and one lower than 768 make the good folder cover more than the full 1024 x
    // 768.
    Write(folder + QStringLiteral("/Talk-002.jpg"), StoredImage(QSize(768, 1024)));
    Write(folder + QStringLiteral("/Talk-003.jpg"), StoredImage(QSize(1024, 683)));
    return folder;
}

KvpxRun Check(const QString& path)
{
    return RunKvpx({QStringLiteral("check"), QStringLiteral("--json"), path});
}

QList<Problem> Problems(const QJsonObject& report)
{
    // The report's order is kept, so comparing two lists also checks the order of the problems.
    QList<Problem> problems;
    for (const QJsonValue& p : report.value(QStringLiteral("problems")).toArray())
        problems.append({p[QStringLiteral("file")].toString(), p[QStringLiteral("problem")].toString()});
    return problems;
}

} // namespace

void CheckCommandTest::goodFolderAndFile()
{
    QTemporaryDir dir;
    const QString folder = MakeGoodFolder(dir);
    // Naming the folder or the .plf inside it must give the same report.
    for (const QString& path : {folder, folder + QStringLiteral("/Talk.plf")}) {
        const KvpxRun r = Check(path);
        QCOMPARE(r.err, QString());
        // Compared as exact text, so the spacing and the final newline are part of what is tested;
        // the damaged rows parse the JSON instead.
        QCOMPARE(r.out, QStringLiteral("{\"ok\": true, \"images\": 3, \"problems\": []}\n"));
        QCOMPARE(r.status, 0);
    }
}

// An image whose working file had no dot is stored under its number followed by its whole name,
// and the check takes that name as the one for its place.
void CheckCommandTest::imageStoredWithoutADot()
{
    QTemporaryDir dir;
    const QString folder = MakeGoodFolder(dir);
    // File and entry change together; with only one of them changed the image would count as
    // missing.
    QVERIFY(QFile::rename(folder + QStringLiteral("/Talk-002.jpg"), folder + QStringLiteral("/Talk-002photo")));
    Write(folder + QStringLiteral("/Talk.plf"),
          PlfBytes({QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002photo"), QStringLiteral("Talk-003.jpg")}));
    const KvpxRun r = Check(folder);
    QCOMPARE(r.out, QStringLiteral("{\"ok\": true, \"images\": 3, \"problems\": []}\n"));
    QCOMPARE(r.status, 0);
}

void CheckCommandTest::damaged_data()
{
    QTest::addColumn<Damage>("damage");
    // The number of entries read from the .plf, not of files found: it stays 3 when an image is
    // missing and is 0 when no .plf can be read.
    QTest::addColumn<int>("images");
    QTest::addColumn<QList<Problem>>("problems");

    // This and the rows' lambdas capture by value because they run in damaged, after this function
    // and its locals are gone.
    const auto image = [](const QString& folder, int number) {
        return folder + QStringLiteral("/Talk-%1.jpg").arg(number, 3, 10, QLatin1Char('0'));
    };
    const QString second = QStringLiteral("Talk-002.jpg");

    QTest::newRow("missing image") << Damage([=](const QString& f) { QFile::remove(image(f, 2)); }) << 3
                                   << QList<Problem>{{second, Text(1115)}};
    // Comment segments after our header make the file 6 MiB; the image itself stays whole.
    QByteArray large = StoredImage();
    // Bytes 4 and 5 hold the first segment's length, high byte first, and the cast to uchar keeps
    // bytes above 127 from turning negative. The position moves with that length: 5412 puts it
    // 5000 bytes past ExifHeaderSize. It has to fall between two segments, or the inserted
    // comments would break the image.
    const qsizetype afterHeader = ExifHeaderSize + ((uchar(large[4]) << 8 | uchar(large[5])) - 412);
    QByteArray comments;
    // Each round adds one full comment segment: the marker FF FE, the length 65535, which counts
    // its own two bytes, and so 65533 (0xFFFD) bytes of text. Only whole segments are added, so
    // the file can end up a little over 6 MiB, and the expected text takes the real size.
    while (large.size() + comments.size() < 6 * 1024 * 1024)
        comments += QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(0xFFFD, 'x');
    large.insert(afterHeader, comments);
    QTest::newRow("extra-large image") << Damage([=](const QString& f) { Write(image(f, 2), large); }) << 3
                                       << QList<Problem>{{second, Text(1111, {large.size()})}};
    // Size and header are those of a good image, so the progressive scan is the only thing left to
    // report.
    QTest::newRow("progressive JPEG") << Damage([=](const QString& f) {
        Write(image(f, 2), StoredImage(QtJpeg(Picture(QSize(1024, 768)), true), QSize(1024, 768)));
    }) << 3 << QList<Problem>{{second, Text(1108)}};
    QTest::newRow("grey JPEG") << Damage([=](const QString& f) {
        Write(image(f, 2), StoredImage(QtJpeg(Picture(QSize(1024, 768), QImage::Format_Grayscale8), false), QSize(1024, 768)));
    }) << 3 << QList<Problem>{{second, Text(1109, {8, 1})}};
    QTest::newRow("wrong size") << Damage([=](const QString& f) { Write(image(f, 2), StoredImage(QSize(1280, 720))); })
                                << 3 << QList<Problem>{{second, Text(1110, {1280, 720})}};
    QTest::newRow("without our Exif header") << Damage([=](const QString& f) {
        Write(image(f, 2), EncodeJpeg(Picture(QSize(1024, 768)), 85));
    }) << 3 << QList<Problem>{{second, Text(1112)}};
    // The cut takes the end-of-image marker and leaves our header at the front, so a single
    // problem is expected.
    QTest::newRow("cut short") << Damage([=](const QString& f) {
        Write(image(f, 2), StoredImage().chopped(5000));
    }) << 3 << QList<Problem>{{second, Text(1113)}};
    // 7 MiB after the image's end: the file is too long, not cut short.
    const QByteArray trailing = StoredImage() + QByteArray(7 * 1024 * 1024, '\0');
    // One file gives two problems: the first carries the whole file size, the second only the
    // 7340032 bytes after the end.
    QTest::newRow("bytes after the image's end") << Damage([=](const QString& f) { Write(image(f, 2), trailing); }) << 3
        << QList<Problem>{{second, Text(1111, {trailing.size()})}, {second, Text(1140, {7 * 1024 * 1024})}};
    // Links are taken as opening the presentation takes them: as missing, wherever they lead.
    QTest::newRow("image linked to a JPEG elsewhere") << Damage([=](const QString& f) {
        // The target is a whole stored image beside the Talk folder, so only its being a link can
        // make it count as missing. The old file goes first because QFile::link does not replace
        // an existing one.
        Write(f + QStringLiteral("/../elsewhere.jpg"), StoredImage());
        QFile::remove(image(f, 2));
        QFile::link(f + QStringLiteral("/../elsewhere.jpg"), image(f, 2));
    }) << 3 << QList<Problem>{{second, Text(1115)}};
    // Opening a pipe that nobody writes to blocks, so a check that opened the file before looking
    // at its kind would hang here.
    QTest::newRow("image is a pipe") << Damage([=](const QString& f) {
        QFile::remove(image(f, 2));
        ::mkfifo(QFile::encodeName(image(f, 2)).constData(), 0600);
    }) << 3 << QList<Problem>{{second, Text(1115)}};
    // The record moves to a name that does not end in .plf, which leaves the link as the only .plf
    // in the folder. The result is the same as in the row without a .plf.
    QTest::newRow(".plf is a link") << Damage([=](const QString& f) {
        QFile::rename(f + QStringLiteral("/Talk.plf"), f + QStringLiteral("/sub.plf.txt"));
        QFile::link(f + QStringLiteral("/sub.plf.txt"), f + QStringLiteral("/Talk.plf"));
    }) << 0 << QList<Problem>{{QStringLiteral("<folder>"), Text(1104)}};
    // What a store killed half-way leaves; not the user's files, nor a link under such a name.
    QTest::newRow("a killed store's temporaries") << Damage([=](const QString& f) {
        // The two expected names are a stored name of this presentation plus a dot and six letters
        // or digits. Of the others, one has a different ending, one belongs to another
        // presentation's name and one is a link.
        Write(f + QStringLiteral("/Talk-002.jpg.Ab12Cd"), StoredImage());
        Write(f + QStringLiteral("/Talk.plf.x9Y8z7"), PlfBytes(Names(3)));
        Write(f + QStringLiteral("/Talk-001.jpg.backup.txt"), "the user's");
        Write(f + QStringLiteral("/Other-001.jpg.Ab12Cd"), "another name's");
        QFile::link(f + QStringLiteral("/Talk-001.jpg"), f + QStringLiteral("/Talk-003.jpg.Qq11Ww"));
    }) << 3 << QList<Problem>{{QStringLiteral("Talk-002.jpg.Ab12Cd"), Text(1119)}, {QStringLiteral("Talk.plf.x9Y8z7"), Text(1119)}};
    QTest::newRow("not an image") << Damage([=](const QString& f) { Write(image(f, 2), "GIF89a"); })
                                  << 3 << QList<Problem>{{second, Text(1107)}};
    QTest::newRow("bad name") << Damage([=](const QString& f) {
        // ':' is refused by FAT; the number is in its place.
        const QString name = QStringLiteral("Talk-002.jp:g");
        // The file is renamed along with its entry, so that it is not reported as missing.
        QFile::rename(image(f, 2), f + QLatin1Char('/') + name);
        Write(f + QStringLiteral("/Talk.plf"), PlfBytes({QStringLiteral("Talk-001.jpg"), name, QStringLiteral("Talk-003.jpg")}));
    }) << 3 << QList<Problem>{{QStringLiteral("Talk-002.jp:g"), Text(1114)}};
    // All three files are there, so only the order is wrong. The argument is the name that belongs
    // at the place: Talk-001.jpg for the first entry, Talk-002.jpg for the second.
    QTest::newRow("names out of order") << Damage([=](const QString& f) {
        Write(f + QStringLiteral("/Talk.plf"),
              PlfBytes({QStringLiteral("Talk-002.jpg"), QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-003.jpg")}));
    }) << 3 << QList<Problem>{{second, Text(1116, {QStringLiteral("Talk-001.jpg")})},
                              {QStringLiteral("Talk-001.jpg"), Text(1116, {second})}};
    // Without a dot there is no ending to carry over, so the name given for place 2 is the bare
    // Talk-002.
    QTest::newRow("name without a dot out of order") << Damage([=](const QString& f) {
        QFile::rename(image(f, 2), f + QStringLiteral("/Talk-001photo"));
        Write(f + QStringLiteral("/Talk.plf"),
              PlfBytes({QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-001photo"), QStringLiteral("Talk-003.jpg")}));
    }) << 3 << QList<Problem>{{QStringLiteral("Talk-001photo"), Text(1116, {QStringLiteral("Talk-002")})}};
    QTest::newRow(".plf not in the format") << Damage([=](const QString& f) {
        Write(f + QStringLiteral("/Talk.plf"), Utf16(u"[Settings]\r\nInterval=15\r\n"));
    }) << 0 << QList<Problem>{{QStringLiteral("Talk.plf"), Text(1105)}};
    // The mark is reported but the entries are still read: 3 images, against 0 in the row before.
    QTest::newRow(".plf with a byte-order mark") << Damage([=](const QString& f) {
        Write(f + QStringLiteral("/Talk.plf"), QByteArray("\xFF\xFE", 2) + PlfBytes(Names(3)));
    }) << 3 << QList<Problem>{{QStringLiteral("Talk.plf"), Text(1106)}};
    QTest::newRow("no .plf") << Damage([=](const QString& f) { QFile::remove(f + QStringLiteral("/Talk.plf")); })
                             << 0 << QList<Problem>{{QStringLiteral("<folder>"), Text(1104)}};
    QTest::newRow("501 images") << Damage([=](const QString& f) {
        // 498 small files join the three good ones. At 32 x 24 they raise no size problem, so the
        // two about the count stand alone.
        const QByteArray small = StoredImage(QSize(32, 24));
        for (int i = 4; i <= 501; ++i)
            Write(image(f, i), small);
        Write(f + QStringLiteral("/Talk.plf"), PlfBytes(Names(501)));
    }) << 501 << QList<Problem>{{QStringLiteral("Talk.plf"), Text(1117, {501})}, {QStringLiteral("Talk.plf"), Text(1141, {500})}};
}

void CheckCommandTest::damaged()
{
    QFETCH(Damage, damage);
    QFETCH(int, images);
    QFETCH(QList<Problem>, problems);
    QTemporaryDir dir;
    const QString folder = MakeGoodFolder(dir);
    damage(folder);
    // The temporary folder's path is not known while the rows are made, so they use a placeholder.
    // QFETCH made a copy, and changing it leaves the row as it was.
    for (Problem& p : problems) {
        if (p.first == QLatin1String("<folder>"))
            p.first = folder;
    }

    const KvpxRun r = Check(folder);
    // Problems found show in the status and the report; the error stream stays empty.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err, QString());
    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(report.value(QStringLiteral("ok")), QJsonValue(false));
    QCOMPARE(report.value(QStringLiteral("images")).toInt(), images);
    QCOMPARE(Problems(report), problems);
}

void CheckCommandTest::summaryListsEveryProblem()
{
    QTemporaryDir dir;
    const QString folder = MakeGoodFolder(dir);
    QFile::remove(folder + QStringLiteral("/Talk-001.jpg"));
    Write(folder + QStringLiteral("/Talk-003.jpg"), StoredImage(QSize(2048, 1536)));
    const KvpxRun r = RunKvpx({QStringLiteral("check"), folder + QStringLiteral("/Talk.plf")});
    // The first line carries 3 for the entries and 2 for the problems, then each problem has an
    // indented line in entry order. The undamaged Talk-002.jpg is not named.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, folder + QStringLiteral("/Talk.plf: ") + Text(1404, {3}) + Text(1406, {2}) + QStringLiteral("\n  Talk-001.jpg: ") + Text(1115)
                 + QStringLiteral("\n  Talk-003.jpg: ") + Text(1110, {2048, 1536}) + QLatin1Char('\n'));
}

void CheckCommandTest::summaryEscapesControlCharacters()
{
    QTemporaryDir dir;
    const QString folder = MakeGoodFolder(dir);
    // Names that would set the terminal's title and print a line of their own.
    const QString title = QStringLiteral("Talk-002\x1B]0;owned\x07.jpg");
    const QString line = QStringLiteral("Talk-003\nMissing: 0\x1B[2K.jpg");
    // Only the .plf gets these names. No files match them, so both entries have a problem and
    // their names must be printed.
    Write(folder + QStringLiteral("/Talk.plf"), PlfBytes({QStringLiteral("Talk-001.jpg"), title, line}));
    const KvpxRun r = RunKvpx({QStringLiteral("check"), folder});
    QCOMPARE(r.status, 1);
    // A newline passes here because the summary uses it between its own lines; the next check
    // makes sure that none came from a name.
    for (const QChar c : r.out)
        QVERIFY2(c == QLatin1Char('\n') || c.unicode() >= 0x20, qPrintable(QString::number(c.unicode())));
    QVERIFY(!r.out.contains(QStringLiteral("\nMissing: 0")));
    QVERIFY(r.out.contains(QStringLiteral("  Talk-002\\x1B]0;owned\\x07.jpg: ")));
    QVERIFY(r.out.contains(QStringLiteral("  Talk-003\\x0AMissing: 0\\x1B[2K.jpg: ")));
    // JSON escapes them its own way, as before.
    const KvpxRun json = Check(folder);
    // Case is ignored because JSON allows the hex digits of an escape in either case.
    QVERIFY(json.out.contains(QStringLiteral("Talk-002\\u001b]0;owned\\u0007.jpg"), Qt::CaseInsensitive));
}

void CheckCommandTest::stopsAtFiveHundredEntries()
{
    QTemporaryDir dir;
    const QString folder = MakeGoodFolder(dir);
    QStringList names = Names(3);
    // The 9997 added entries name a file that exists, so they are wrong only by their place.
    while (names.size() < 10000)
        names << QStringLiteral("Talk-001.jpg");
    Write(folder + QStringLiteral("/Talk.plf"), PlfBytes(names));
    QElapsedTimer timer;
    timer.start();
    const KvpxRun r = Check(folder);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // The count covers all entries, also those past the limit.
    QCOMPARE(report.value(QStringLiteral("images")).toInt(), 10000);
    const QList<Problem> problems = Problems(report);
    // The two problems of the .plf come before those of the images, of which 500 - 3 = 497 follow.
    QCOMPARE(problems.mid(0, 2), (QList<Problem>{{QStringLiteral("Talk.plf"), Text(1117, {10000})},
                                                 {QStringLiteral("Talk.plf"), Text(1141, {500})}}));
    // Entries 4 to 500 are out of order; none after the 500th is looked at.
    QCOMPARE(problems.size(), 2 + 497);
}

// The moc file is included because the class with Q_OBJECT is declared in this .cpp and not in a
// header.
KV_TEST_MAIN(CheckCommandTest, QGuiApplication)
#include "CheckCommandTest.moc"
