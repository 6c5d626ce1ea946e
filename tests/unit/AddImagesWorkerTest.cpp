#include "ImageFixtures.h"
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "document/AddImagesInput.h"
#include "app/MessageFormat.h"
#include "app/TextTable.h"
#include "document/AddImagesWorker.h"
#include "document/Presentation.h"
#include "imaging/ImageNormaliser.h"

#include <QDir>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QImageWriter>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace ImageTestTools;

namespace {

// The inputs by letter: '1'..'5' flat photos of five colours, 'x' a file that is no image,
// 'n' a photo of noise whose finished file is far larger than the others' (and always refused).
const QList<QColor> Colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};

QString TooLargeText(const QString& name)
{
    return FormatMessageText(TextTable::BuiltIn()->Text(183), {name});
}

// A file that is no image is named, so the user knows which of many was left out, and why.
QString NotConvertedText(const QString& name, int reason = 1267)
{
    return FormatMessageText(TextTable::BuiltIn()->Text(1260), {name}) + u'\n' + TextTable::BuiltIn()->Text(reason);
}

} // namespace

// The add-images job without a window: where the images go, what is passed over and shown,
// what undo takes back, and that nothing of a passed-over image stays in the working folder.
class AddImagesWorkerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void addsImages_data();
    void addsImages();
    void keepsInputOrderWithASlowFirstFile();
    void runsSideBySideSpeakToTheirOwnSinks();
    void takesOtherImageFormats_data();
    void takesOtherImageFormats();

private:
    QString Source(QChar letter) const;
    // The presentation as letters: 'o' an image it held before, else the input's letter.
    QString Layout(const Presentation& presentation) const;
    QSet<QString> WorkingFiles() const;

    QTemporaryDir m_dir;
    QString m_sources;
    QString m_working;
    qint64 m_flatSize = 0;    // the finished size of photo 1
    qint64 m_noiseSize = 0;   // the finished size of the noise photo
};

void AddImagesWorkerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sources = m_dir.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(m_sources));
    for (int i = 0; i < Colours.size(); ++i) {
        QVERIFY(WriteBytes(Source(QChar(u'1' + i)), ImageFixtures::JpegBytes(QSize(320, 240), Colours[i])));
    }
    QVERIFY(WriteBytes(Source(u'x'), QByteArray("not an image at all")));
    QVERIFY(NoisePicture(QSize(1024, 768), 7).save(Source(u'n'), "JPEG", 95));
    // Over the read bound, sparse; 'm' is never made.
    QFile big(Source(u'b'));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(300LL * 1024 * 1024));

    // The finished sizes the size limit is set against.
    QTemporaryDir sizes;
    const NormaliseResult flat = NormaliseImage(Source(u'1'), sizes.path(), 92);
    const NormaliseResult noisy = NormaliseImage(Source(u'n'), sizes.path(), 92);
    QCOMPARE(flat.outcome, NormaliseOutcome::Done);
    QCOMPARE(noisy.outcome, NormaliseOutcome::Done);
    m_flatSize = QFileInfo(flat.path).size();
    m_noiseSize = QFileInfo(noisy.path).size();
    QVERIFY(m_flatSize * 4 < m_noiseSize);
    QCOMPARE(AddImagesSettings().maxImageFileSize, qint64(6291456));
}

void AddImagesWorkerTest::init()
{
    m_working = m_dir.filePath(QStringLiteral("working-") + QString::fromLatin1(QTest::currentDataTag()));
    QDir(m_working).removeRecursively();
    QVERIFY(QDir().mkpath(m_working));
}

QString AddImagesWorkerTest::Source(QChar letter) const
{
    const QString name = letter == u'n' ? QStringLiteral("noise.jpg")
                       : letter == u'x' ? QStringLiteral("notes.jpg")
                       : letter == u'm' ? QStringLiteral("missing.jpg")
                       : letter == u'b' ? QStringLiteral("big.jpg")
                                        : QStringLiteral("photo%1.jpg").arg(letter);
    return QDir(m_sources).filePath(name);
}

QString AddImagesWorkerTest::Layout(const Presentation& presentation) const
{
    QString layout;
    for (const ImageEntry& entry : presentation.Entries()) {
        if (entry.FileName.startsWith(QStringLiteral("img-"))) {
            layout += u'o';
            continue;
        }
        const QImage image(QDir(m_working).filePath(entry.FileName));
        if (image.isNull()) {
            layout += u'?';
            continue;
        }
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        QChar letter = u'?';
        for (int i = 0; i < Colours.size(); ++i) {
            const QColor c = Colours[i];
            if (qAbs(centre.red() - c.red()) < 40 && qAbs(centre.green() - c.green()) < 40
                && qAbs(centre.blue() - c.blue()) < 40)
                letter = QChar(u'1' + i);
        }
        layout += letter;
    }
    return layout;
}

QSet<QString> AddImagesWorkerTest::WorkingFiles() const
{
    const QStringList names = QDir(m_working).entryList(QDir::Files | QDir::Hidden);
    return QSet<QString>(names.begin(), names.end());
}

void AddImagesWorkerTest::addsImages_data()
{
    QTest::addColumn<int>("existing");       // images the presentation holds before
    QTest::addColumn<int>("position");       // InsertPosition
    QTest::addColumn<bool>("after");         // CtrlNotHeld
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<qint64>("maxSize");     // 0: the projector's limit
    QTest::addColumn<int>("cancelAfter");    // cancel during this progress step; 0: never
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    const QString refused = NotConvertedText(QStringLiteral("notes.jpg"));
    QTest::newRow("after the second of five") << 5 << 1 << true << "123" << qint64(0) << 0 << "oo123ooo" << none;
    QTest::newRow("after the one before the second: Ctrl held on the second")
        << 5 << 0 << true << "123" << qint64(0) << 0 << "o123oooo" << none;
    QTest::newRow("before the first: Ctrl held on the first")
        << 5 << 0 << false << "123" << qint64(0) << 0 << "123ooooo" << none;
    QTest::newRow("after the last") << 5 << 4 << true << "123" << qint64(0) << 0 << "ooooo123" << none;
    QTest::newRow("nothing selected: at the end") << 5 << -1 << true << "123" << qint64(0) << 0 << "ooooo123" << none;
    QTest::newRow("a new presentation") << 0 << -1 << true << "321" << qint64(0) << 0 << "321" << none;
    QTest::newRow("every file passed over") << 0 << -1 << true << "xx" << qint64(0) << 0 << "" << QStringList{refused, refused};
    QTest::newRow("passed over in the middle: the others stay together")
        << 5 << 1 << true << "1x2" << qint64(0) << 0 << "oo12ooo" << QStringList{refused};
    // The photo's fault, not the job's: the job goes on and keeps what it made.
    QTest::newRow("a missing and a too-large photo passed over")
        << 2 << -1 << true << "1m2b3" << qint64(0) << 0 << "oo123"
        << QStringList{NotConvertedText(QStringLiteral("missing.jpg"), 1264), NotConvertedText(QStringLiteral("big.jpg"), 1265)};
    QTest::newRow("a finished file of exactly the limit is refused")
        << 3 << -1 << true << "1" << m_flatSize << 0 << "ooo" << QStringList{TooLargeText(QStringLiteral("photo1.jpg"))};
    QTest::newRow("one byte under the limit is added")
        << 3 << -1 << true << "1" << m_flatSize + 1 << 0 << "ooo1" << none;
    QTest::newRow("too large ones passed over, messages in input order")
        << 2 << 0 << true << "1nx2n" << m_noiseSize << 0 << "o12o"
        << QStringList{TooLargeText(QStringLiteral("noise.jpg")), refused, TooLargeText(QStringLiteral("noise.jpg"))};
    QTest::newRow("cancelled after the second of five") << 2 << -1 << true << "12345" << qint64(0) << 2 << "oo12" << none;
    QTest::newRow("cancelled after the second of a new one") << 0 << -1 << true << "12345" << qint64(0) << 2 << "12" << none;
}

void AddImagesWorkerTest::addsImages()
{
    QFETCH(int, existing);
    QFETCH(int, position);
    QFETCH(bool, after);
    QFETCH(QString, inputs);
    QFETCH(qint64, maxSize);
    QFETCH(int, cancelAfter);
    QFETCH(QString, layout);
    QFETCH(QStringList, messages);

    TestMessageSink sink;
    Presentation presentation;
    ImageFixtures::FillPresentation(presentation, m_working, existing);
    if (existing > 0) {
        // An earlier edit, so that undo has something it must not mix up with the run.
        presentation.Move(0, 1);
        presentation.Move(1, 0);
    }
    const QList<ImageEntry> before = presentation.Entries();
    const QSet<QString> filesBefore = WorkingFiles();

    AddImagesInput input;
    for (const QChar c : inputs)
        input.DroppedFiles << Source(c);
    input.InsertPosition = position;
    input.CtrlNotHeld = after;
    input.NewPresentation = existing == 0;
    AddImagesSettings settings;
    settings.workingFolder = m_working;
    settings.threads = 3;   // more than one file in flight, whatever the machine
    if (maxSize > 0)
        settings.maxImageFileSize = maxSize;

    WorkerStatusFlag status{WorkerStatus::Running};
    int total = -1;
    int steps = 0;
    JobReport report;
    report.messages = sink.Messages();
    report.total = [&](int n) { total = n; };
    report.step = [&] {
        if (++steps == cancelAfter)
            status.store(WorkerStatus::CancelRequested);
    };
    AddImagesResult result;
    QVERIFY(AddImagesWorker(input, settings, report, status, &result));
    QVERIFY(presentation.Entries() == before);   // the run lists its images, the caller places them
    QVERIFY(PlaceAddedImages(presentation, input, result.names));

    QCOMPARE(Layout(presentation), layout);
    QStringList shown;
    for (const TestMessageSink::Shown& s : sink.shown())
        shown << (s.helpContext ? QString::number(s.helpContext) : s.text);
    QCOMPARE(shown, messages);
    QCOMPARE(total, int(inputs.size()));
    QCOMPARE(steps, cancelAfter > 0 ? cancelAfter : int(inputs.size()));
    QCOMPARE(result.cancelled, cancelAfter > 0);
    const int added = int(layout.size()) - existing;
    QCOMPARE(result.added, added);
    for (const ImageEntry& entry : presentation.Entries()) {
        QCOMPARE(int(entry.Attribute1), 0);
        QCOMPARE(int(entry.Attribute2), 0);
    }

    // What was passed over has left the input, and nothing of it the working folder.
    if (cancelAfter == 0) {
        QStringList kept;
        for (const QChar c : layout) {
            if (c != u'o')
                kept << Source(c);
        }
        QCOMPARE(input.DroppedFiles, kept);
    }
    QSet<QString> expectedFiles = filesBefore;
    for (const ImageEntry& entry : presentation.Entries())
        expectedFiles.insert(entry.FileName);
    QCOMPARE(WorkingFiles(), expectedFiles);

    // One undo takes the whole run back; a new presentation has none.
    if (existing == 0) {
        QVERIFY(!presentation.CanUndo());
    } else if (added > 0) {
        QVERIFY(presentation.Restore(m_working, sink.Messages()));
        QCOMPARE(presentation.Entries(), before);
    }
}

void AddImagesWorkerTest::keepsInputOrderWithASlowFirstFile()
{
    // The first file is a large progressive photo, long to decode: the others are done before
    // it, yet go in (and speak) after it. (A pipe would hold it back for as long as wanted, but
    // a pipe is no image file and is refused at once.)
    const QString slow = m_dir.filePath(QStringLiteral("slow.jpg"));
    {
        // Its own colour in the middle, detail all round that takes its time to decode.
        QImage large(7000, 5000, QImage::Format_RGB32);
        large.fill(Colours[0]);
        for (int y = 0; y < large.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(large.scanLine(y));
            for (int x = 0; x < large.width(); ++x) {
                if (y < 1500 || y >= 3500 || x < 2000 || x >= 5000)
                    line[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
            }
        }
        QImageWriter writer(slow, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.setQuality(90);
        QVERIFY(writer.write(large));
    }

    TestMessageSink sink;
    Presentation presentation;
    AddImagesInput input;
    input.DroppedFiles = {slow, Source(u'n'), Source(u'3'), Source(u'x'), Source(u'4')};
    input.NewPresentation = true;
    AddImagesSettings settings;
    settings.workingFolder = m_working;
    settings.threads = 3;
    settings.maxImageFileSize = m_noiseSize;
    const WorkerStatusFlag status{WorkerStatus::Running};
    AddImagesResult result;
    QVERIFY(AddImagesWorker(input, settings, ReportTo(sink.Messages()), status, &result));
    QVERIFY(PlaceAddedImages(presentation, input, result.names));

    QCOMPARE(Layout(presentation), QStringLiteral("134"));
    QStringList shown;
    for (const TestMessageSink::Shown& s : sink.shown())
        shown << (s.helpContext ? QString::number(s.helpContext) : s.text);
    QCOMPARE(shown, (QStringList{TooLargeText(QStringLiteral("noise.jpg")), NotConvertedText(QStringLiteral("notes.jpg"))}));
    QCOMPARE(WorkingFiles().size(), 3);
}

// Two runs at once, as two sessions of one process would start them: each run's messages reach
// the sink its report names, and no other.
void AddImagesWorkerTest::runsSideBySideSpeakToTheirOwnSinks()
{
    TestMessageSink first;
    TestMessageSink second;
    AddImagesResult made[2];
    bool ok[2] = {false, false};
    const auto run = [&](int index, TestMessageSink& sink, const QStringList& files) {
        AddImagesInput input;
        input.DroppedFiles = files;
        input.NewPresentation = true;
        AddImagesSettings settings;
        settings.workingFolder = m_working;
        settings.threads = 2;
        const WorkerStatusFlag status{WorkerStatus::Running};
        ok[index] = AddImagesWorker(input, settings, ReportTo(sink.Messages()), status, &made[index]);
    };
    std::thread one(run, 0, std::ref(first), QStringList{Source(u'1'), Source(u'x'), Source(u'2')});
    std::thread two(run, 1, std::ref(second), QStringList{Source(u'm'), Source(u'3')});
    one.join();
    two.join();
    QVERIFY(ok[0] && ok[1]);
    QCOMPARE(made[0].added, 2);
    QCOMPARE(made[1].added, 1);
    QStringList toFirst;
    for (const TestMessageSink::Shown& s : first.shown())
        toFirst << s.text;
    QStringList toSecond;
    for (const TestMessageSink::Shown& s : second.shown())
        toSecond << s.text;
    QCOMPARE(toFirst, QStringList{NotConvertedText(QStringLiteral("notes.jpg"))});
    QCOMPARE(toSecond, QStringList{NotConvertedText(QStringLiteral("missing.jpg"), 1264)});
}

void AddImagesWorkerTest::takesOtherImageFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG") << "png";
    QTest::newRow("TIFF") << "tiff";
    QTest::newRow("WebP") << "webp";
}

void AddImagesWorkerTest::takesOtherImageFormats()
{
    QFETCH(QString, format);
    // Half of it transparent: a JPEG shows what lies behind as white.
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width() / 2; ++x)
            picture.setPixelColor(x, y, Colours[2]);
    }
    const QString path = m_dir.filePath(QStringLiteral("picture.") + format);
    const QString png = m_dir.filePath(QStringLiteral("drawn.png"));
    QVERIFY(picture.save(png));
    bool made = false;
    // Written by ImageMagick: the program reads these formats without Qt's plugins for them.
    RunTool(QStringLiteral("convert"), {png, QStringLiteral("-define"), QStringLiteral("webp:lossless=true"), path}, &made);
    QVERIFY(made);

    TestMessageSink sink;
    Presentation presentation;
    AddImagesInput input;
    input.DroppedFiles = {path};
    input.NewPresentation = true;
    AddImagesSettings settings;
    settings.workingFolder = m_working;
    const WorkerStatusFlag status{WorkerStatus::Running};
    AddImagesResult result;
    QVERIFY(AddImagesWorker(input, settings, ReportTo(sink.Messages()), status, &result));
    QVERIFY(PlaceAddedImages(presentation, input, result.names));
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(presentation.Count(), 1);
    const QString finished = QDir(m_working).filePath(presentation.Entry(0).FileName);
    QVERIFY(ReadBytes(finished).startsWith("\xFF\xD8\xFF\xE1"));
    const QImage image(finished);
    QCOMPARE(image.size(), QSize(1024, 768));
    QVERIFY(qAbs(image.pixelColor(200, 384).blue() - 255) < 20);
    QVERIFY(image.pixelColor(200, 384).red() < 20);
    QVERIFY(image.pixelColor(824, 384).red() > 235);
    QVERIFY(image.pixelColor(824, 384).green() > 235);
    QVERIFY(image.pixelColor(824, 384).blue() > 235);
}

KV_TEST_MAIN(AddImagesWorkerTest, QGuiApplication)
#include "AddImagesWorkerTest.moc"
