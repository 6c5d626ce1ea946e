/*
 * Runs slide decks through ConversionWorker, with a scripted engine in place of the office, and
 * checks the files, messages, progress and result that come back. A conversion test usually
 * connects a TestMessageSink through m_messages, sets up the ScriptedOfficeEngine and calls
 * Convert, which converts into a fresh temporary folder and gathers the callbacks in a Run. Sink
 * and script have to be ready before that call, because the conversion is over when it returns.
 * The checks then read the Run, m_slides, the folder and the engine's counters. The last test
 * converts nothing and covers only how a deck's path becomes that of its presentation.
 */
#include "ScriptedOfficeEngine.h"
#include "SlideFileLayout.h"
#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "app/AppSettings.h"
#include "app/MessageFormat.h"
#include "app/Messages.h"
#include "app/TextTable.h"
#include "conversion/ConversionSource.h"
#include "conversion/ConversionWorker.h"
#include "conversion/OfficeSandbox.h"
#include "document/Presentation.h"
#include "imaging/JpegEncoder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and its
// namesake then runs once for each row, so a column's name and type must match the QFETCH that
// reads it.
class ConversionWorkerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this by its name before each test and before each row of a table, so no row
    // sees the files of the row before it. The _data slots run ahead of it and therefore can't use
    // m_dir.
    void init();

    void deckThatCannotBeOpened_data();
    void deckThatCannotBeOpened();
    void slideImagesAndTheirHeader_data();
    void slideImagesAndTheirHeader();
    void qualitiesFollowTheFormat_data();
    void qualitiesFollowTheFormat();
    void failingExportEndsTheSlides();
    void failingWriteEndsTheSlides();
    void deckMadeInParts_data();
    void deckMadeInParts();
    void stopsAtTheImageLimit();
    void cancelKeepsTheCurrentSlide();
    void cancelWhileTheOfficeReads();
    void tooLargeSlideIsLeftOut();
    void deckWithoutSlides();
    void deckFileToldBeforeTheOffice_data();
    void deckFileToldBeforeTheOffice();
    void blankSlidesAreWarnedAbout_data();
    void blankSlidesAreWarnedAbout();
    void hiddenSlidesAreTold_data();
    void hiddenSlidesAreTold();
    void deckOfHiddenSlidesOnly();
    void presentationPathForDeck_data();
    void presentationPathForDeck();

private:
    // What one conversion reported through its callbacks, next to what it returned. The callbacks
    // and the result are kept apart because the tests compare them: a slide can be counted as a
    // step and still be missing from the result.
    struct Run {
        bool ok = false;
        // Stays at -1 when the worker never reports a total, which tells a deck that failed to
        // open from one reported with 0 slides.
        int total = -1;
        int steps = 0;
        // One entry for each call of the ready callback, so the tests can check how often slides
        // were handed over early as well as which ones.
        QList<QStringList> ready;
        ConversionResult result;
    };
    // A cancelDuringSlide of 0 means no Cancel: the steps are counted from 1, so 0 never matches.
    // The default deck path is only a name passed to the engine; tests that need the deck's
    // contents read pass the path of a real file.
    Run Convert(ScriptedOfficeEngine& engine, const ConversionSettings& settings = ConversionSettings(),
                int cancelDuringSlide = 0, const QString& deck = QStringLiteral("/decks/talk.ppt"));
    QStringList FilesInFolder() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_slides;   // the slides the last conversion listed as made
    Messenger m_messages;   // where the conversions of a test speak
};

void ConversionWorkerTest::init()
{
    // Each test's sink is a local variable that is gone by now, so the messenger taken from it is
    // dropped here. A test that connects no sink then starts with an empty one.
    m_messages = Messenger();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_slides.clear();
}

// Calls the worker directly and returns when it is done. The callbacks write into the local run by
// reference, which works because they are used only during that call. The messenger is taken from
// m_messages at the start, so a sink connected later would hear nothing of this conversion.
ConversionWorkerTest::Run ConversionWorkerTest::Convert(ScriptedOfficeEngine& engine,
                                                        const ConversionSettings& settings, int cancelDuringSlide,
                                                        const QString& deck)
{
    Run run;
    WorkerStatusFlag status(WorkerStatus::Running);
    JobReport report;
    report.messages = m_messages;
    report.total = [&run](int n) { run.total = n; };
    report.ready = [&run](const QStringList& names) { run.ready.append(names); };
    report.step = [&run, &status, cancelDuringSlide] {
        // The worker reads the status right after each step, so a Cancel pressed while slide N
        // was being made is first seen here, at step N.
        if (++run.steps == cancelDuringSlide)
            status = WorkerStatus::CancelRequested;
    };
    run.ok = ConversionWorker(deck, m_dir->path(), engine, settings, report, status, run.result);
    // Copied from the result whether or not the conversion succeeded, so the tests can also check
    // what a failed one had made by then.
    m_slides = run.result.slides;
    return run;
}

// Names without their folder, sorted. The slide numbers are padded to three digits, so name order
// is slide order, and comparing the whole list also shows that no other file was left. A test that
// puts its deck into this folder would find the deck listed here too.
QStringList ConversionWorkerTest::FilesInFolder() const
{
    return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);
}

void ConversionWorkerTest::deckThatCannotBeOpened_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("message");
    QTest::addColumn<QVariantList>("arguments");
    // Each row pairs a status of the engine with the number of the message it must lead to. Rows
    // without arguments are checked by number, the others by their finished text.
    QTest::newRow("no office") << int(OfficeStatus::NotInstalled) << 103 << QVariantList();
    QTest::newRow("office does not start") << int(OfficeStatus::CannotStart) << 117 << QVariantList();
    QTest::newRow("deck refused") << int(OfficeStatus::Refused) << 188 << QVariantList();
    QTest::newRow("office stopped working on it") << int(OfficeStatus::TimedOut) << 1000 << QVariantList();
    QTest::newRow("office crashed on it") << int(OfficeStatus::Crashed) << 1122 << QVariantList();
    QTest::newRow("memory bound reached")
        << int(OfficeStatus::OutOfMemory) << 1121 << QVariantList{int(OfficeSandbox::MemoryLimit() >> 20)};
    // The message shows the folder with the platform's own separators, and the text is compared as
    // a whole, so the expected path needs the same form.
    const QString temporary = QDir::toNativeSeparators(QDir::tempPath());
    QTest::newRow("temporary folder full") << int(OfficeStatus::TempFull) << 1123 << QVariantList{temporary};
    QTest::newRow("temporary folder read-only") << int(OfficeStatus::TempUnwritable) << 1124 << QVariantList{temporary};
}

void ConversionWorkerTest::deckThatCannotBeOpened()
{
    QFETCH(int, status);
    QFETCH(int, message);
    QFETCH(QVariantList, arguments);
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.openStatus = OfficeStatus(status);
    const Run run = Convert(engine);
    QVERIFY(!run.ok);
    const QList<TestMessageSink::Shown> shown = sink.shown();
    QCOMPARE(shown.size(), 1);
    // With arguments the whole text is compared, since the number alone would not show that the
    // value was filled in.
    if (arguments.isEmpty())
        QCOMPARE(shown.first().helpContext, message);
    else
        QCOMPARE(shown.first().text, FormatMessageText(TextTable::BuiltIn()->Text(message), arguments));
    // A deck that fails to open must leave no trace: no total reported, no slide exported, no file
    // written. Exactly one message is shown, and the engine was given the deck's path unchanged.
    QCOMPARE(run.total, -1);
    QCOMPARE(engine.exports.load(), 0);
    QCOMPARE(int(m_slides.size()), 0);
    QVERIFY(FilesInFolder().isEmpty());
    QCOMPARE(engine.openedPath, QStringLiteral("/decks/talk.ppt"));
}

void ConversionWorkerTest::slideImagesAndTheirHeader_data()
{
    QTest::addColumn<QSizeF>("slide");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("thumbnail");
    // A slide is scaled to fit 1024 by 768, or 768 by 1024 when it is portrait, and its thumbnail
    // to fit 160 by 160. For 960 by 540 the factor is 1024 / 960, so the height is 540 * 1.0667 =
    // 576. The square slide is held by the short side of the box and becomes 768 by 768, while its
    // thumbnail fills the full 160.
    QTest::newRow("4:3") << QSizeF(720, 540) << QSize(1024, 768) << QSize(160, 120);
    QTest::newRow("portrait") << QSizeF(540, 720) << QSize(768, 1024) << QSize(120, 160);
    QTest::newRow("16:9") << QSizeF(960, 540) << QSize(1024, 576) << QSize(160, 90);
    // Sizes with fractions must still give whole pixels: 446.4567 * 1024 / 793.7008 comes to 576
    // only after rounding.
    QTest::newRow("16:9 of the office") << QSizeF(793.7008, 446.4567) << QSize(1024, 576) << QSize(160, 90);
    QTest::newRow("square") << QSizeF(720, 720) << QSize(768, 768) << QSize(160, 160);
}

void ConversionWorkerTest::slideImagesAndTheirHeader()
{
    QFETCH(QSizeF, slide);
    QFETCH(QSize, image);
    QFETCH(QSize, thumbnail);
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideSize = slide;
    const Run run = Convert(engine);
    QVERIFY(run.ok);
    // A conversion without trouble says nothing. The engine is closed exactly once, which the
    // tests of failed and cancelled slides check as well.
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(run.total, 3);
    QCOMPARE(run.steps, 3);
    QCOMPARE(engine.closes.load(), 1);
    const QStringList names{QStringLiteral("PPTConvD-001.jpg"), QStringLiteral("PPTConvD-002.jpg"),
                            QStringLiteral("PPTConvD-003.jpg")};
    QCOMPARE(FilesInFolder(), names);
    QCOMPARE(int(m_slides.size()), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_slides.at(i), names.at(i));
        const QByteArray file = ReadBytes(QDir(m_dir->path()).filePath(names.at(i)));
        // The file begins with the JPEG start marker and goes straight on to the APP1 segment that
        // holds the Exif data. Bytes 4 and 5 are the segment's length, so the Exif mark is found
        // at 6. Its size is given as 6 because the literal ends in zero bytes, at which a
        // QByteArray made without a size would stop.
        QCOMPARE(file.left(4), QByteArray("\xFF\xD8\xFF\xE1", 4));
        QCOMPARE(file.mid(6, 6), QByteArray("Exif\0\0", 6));
        // These offsets hold only while the header keeps its exact layout. The two values are 12
        // bytes apart because an Exif directory entry is 12 bytes long and the entries follow each
        // other. Adding or moving an entry shifts them and the thumbnail's offsets below.
        QCOMPARE(Le32(file, 290), quint32(image.width()));    // PixelXDimension
        QCOMPARE(Le32(file, 302), quint32(image.height()));   // PixelYDimension
        // The thumbnail's length is read from the header, and that many bytes from 416 on must
        // decode as a JPEG of their own. A wrong length or start gives a null image, whose size
        // can't match.
        const quint32 thumbnailSize = Le32(file, 392);
        QCOMPARE(QImage::fromData(file.mid(416, thumbnailSize), "JPEG").size(), thumbnail);
        const QImage decoded = QImage::fromData(file, "JPEG");
        QCOMPARE(decoded.size(), image);
        // The slide's own colour, not a blank page.
        const QPoint middle(image.width() / 2, image.height() / 2);
        // The engine counts slides from 1, the list from 0. JPEG changes colours slightly, so the
        // channels may differ by up to 7.
        const QColor expected = ScriptedOfficeEngine::Draw(i + 1, image, false).pixelColor(middle);
        const QColor centre = decoded.pixelColor(middle);
        QVERIFY(qAbs(centre.red() - expected.red()) < 8 && qAbs(centre.blue() - expected.blue()) < 8);
    }
}

void ConversionWorkerTest::qualitiesFollowTheFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("thumbnailQuality");
    QTest::addColumn<int>("slideQuality");
    // Format 1 takes the slide quality from QUALITY_H and format 2 from QUALITY_M, while the
    // thumbnail gets 100 or 75. The test sets the two settings to 97 and 81, different values, so
    // that mixing them up shows.
    QTest::newRow("high quality") << 1 << 100 << 97;
    QTest::newRow("standard") << 2 << 75 << 81;
}

void ConversionWorkerTest::qualitiesFollowTheFormat()
{
    QFETCH(int, format);
    QFETCH(int, thumbnailQuality);
    QFETCH(int, slideQuality);
    AppSettings settings;
    settings.CONV_DEFAULT_FORMAT = std::uint8_t(format);
    settings.QUALITY_H = 97;
    settings.QUALITY_M = 81;
    const ConversionSettings chosen = ConversionSettingsFor(settings);
    QCOMPARE(chosen.thumbnailQuality, thumbnailQuality);
    QCOMPARE(chosen.slideQuality, slideQuality);

    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = 1;
    engine.noisySlides = {1};
    QVERIFY(Convert(engine, chosen).ok);
    const QByteArray file = ReadBytes(QDir(m_dir->path()).filePath(QStringLiteral("PPTConvD-001.jpg")));
    // The quality can't be read from a finished JPEG, but its quantisation table follows from it.
    // The probe is encoded at the expected quality and the tables compared; it can be small
    // because the table depends on the quality and not on the picture.
    const QImage probe = ScriptedOfficeEngine::Draw(1, QSize(16, 16), true);
    QCOMPARE(FirstQuantisationTable(EmbeddedThumbnail(file)),
             FirstQuantisationTable(EncodeJpeg(probe, thumbnailQuality)));
    QCOMPARE(FirstQuantisationTable(SlideJpeg(file)), FirstQuantisationTable(EncodeJpeg(probe, slideQuality)));
}

// A slide that can't be exported ends the conversion but doesn't fail it. With slide 3 of 5
// failing, slides 1 and 2 are kept, one error is shown, and nothing is written for 4 and 5. The
// total stays at the 5 first reported, while the steps stop at 2.
void ConversionWorkerTest::failingExportEndsTheSlides()
{
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = 5;
    engine.failingExports = {3};
    const Run run = Convert(engine);
    QVERIFY(run.ok);
    QCOMPARE(sink.numbers(), QList<int>{169});
    QCOMPARE(sink.shown().at(0).style, MessageStyles::ErrorOk);
    QCOMPARE(run.total, 5);
    QCOMPARE(run.steps, 2);
    QCOMPARE(int(m_slides.size()), 2);
    QCOMPARE(FilesInFolder(), (QStringList{QStringLiteral("PPTConvD-001.jpg"), QStringLiteral("PPTConvD-002.jpg")}));
    QCOMPARE(engine.closes.load(), 1);
}

// Calls the worker itself, since Convert always writes into the folder that exists. The engine has
// slides to give, yet the first one can't be saved: one message is shown, not one per slide, and
// the engine is still closed.
void ConversionWorkerTest::failingWriteEndsTheSlides()
{
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    WorkerStatusFlag status(WorkerStatus::Running);
    // The folder vanished (a medium pulled out): the first write fails and the slides end there.
    ConversionResult result;
    QVERIFY(ConversionWorker(QStringLiteral("talk.ppt"), m_dir->filePath(QStringLiteral("gone")), engine,
                             ConversionSettings(), ReportTo(m_messages), status, result));
    m_slides = result.slides;
    QCOMPARE(sink.numbers(), QList<int>{169});
    QCOMPARE(int(m_slides.size()), 0);
    QCOMPARE(engine.closes.load(), 1);
}

void ConversionWorkerTest::deckMadeInParts_data()
{
    QTest::addColumn<int>("laterParts");
    QTest::addColumn<int>("trueCount");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<int>("converted");
    // The deck claims 5 slides and the first part makes 2 of them. A trueCount of 0 leaves the
    // claim as it is, and 4 makes the deck end one slide early.
    QTest::newRow("every part made") << int(OfficeStatus::Ok) << 0 << true << QList<int>{} << 5;
    // A later part that fails fails the deck with the message of the office's fault; what the
    // first part made is no presentation to keep.
    QTest::newRow("later office crashed") << int(OfficeStatus::Crashed) << 0 << false << QList<int>{1122} << 2;
    QTest::newRow("later office timed out") << int(OfficeStatus::TimedOut) << 0 << false << QList<int>{1000} << 2;
    QTest::newRow("later part refused") << int(OfficeStatus::Refused) << 0 << false << QList<int>{188} << 2;
    QTest::newRow("cancelled in a later part") << int(OfficeStatus::Cancelled) << 0 << true << QList<int>{} << 2;
    // The deck held fewer slides than it said: the slides end there, without a word.
    QTest::newRow("deck shorter than counted") << int(OfficeStatus::Ok) << 4 << true << QList<int>{} << 4;
}

void ConversionWorkerTest::deckMadeInParts()
{
    QFETCH(int, laterParts);
    QFETCH(int, trueCount);
    QFETCH(bool, ok);
    QFETCH(QList<int>, messages);
    QFETCH(int, converted);
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = 5;
    engine.firstPartEnd = 2;
    engine.laterParts = OfficeStatus(laterParts);
    engine.trueCount = trueCount;
    const Run run = Convert(engine);
    QCOMPARE(run.ok, ok);
    QCOMPARE(sink.numbers(), messages);
    // The total is the count first reported, so it is 5 even for the deck that turns out to hold
    // 4. The result's slideCount is the corrected one and is checked only when the conversion ran
    // to its end.
    QCOMPARE(run.total, 5);
    QCOMPARE(int(m_slides.size()), converted);
    QCOMPARE(run.result.cancelled, laterParts == int(OfficeStatus::Cancelled));
    if (ok && !run.result.cancelled)
        QCOMPARE(run.result.slideCount, converted);
    // The first part's slides were handed over while the rest was still being made.
    QCOMPARE(run.ready.value(0), (QStringList{QStringLiteral("PPTConvD-001.jpg"), QStringLiteral("PPTConvD-002.jpg")}));
    // Only the first part is handed over through ready, even when all 5 slides are made. The later
    // ones are found in the result alone, so a caller must read both.
    QCOMPARE(run.ready.size(), 1);
    QCOMPARE(engine.closes.load(), 1);
}

void ConversionWorkerTest::stopsAtTheImageLimit()
{
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = 600;
    // Slides as thin as a strip: the bound is what counts here, and 600 slides of full size took
    // most of two minutes under the thread checker.
    engine.slideSize = QSizeF(720, 8);
    const Run run = Convert(engine);
    QVERIFY(run.ok);
    QCOMPARE(sink.numbers(), QList<int>{170});
    // It says what happened to the deck: its first 500 slides are the presentation.
    QCOMPARE(sink.shown().first().text.section(u'\n', 1), QStringLiteral("最初の500枚のスライドを取り込み、残りは取り込んでいません。"));
    QCOMPARE(run.total, 600);
    QCOMPARE(run.steps, 500);
    QCOMPARE(int(m_slides.size()), 500);
    QCOMPARE(m_slides.at(499), QStringLiteral("PPTConvD-500.jpg"));
    // The slides past the limit are not even asked for. The total still tells the deck's real 600,
    // while steps, list and files all end at 500.
    QVERIFY(engine.exports.load() <= 500);
    QCOMPARE(FilesInFolder().size(), 500);
}

// A cancelled conversion is a success with its cancelled flag set, and it shows no message. The
// Cancel arrives with step 3, when slide 3 is already finished, so 3 of the 8 slides are kept.
void ConversionWorkerTest::cancelKeepsTheCurrentSlide()
{
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = 8;
    const Run run = Convert(engine, ConversionSettings(), 3);
    QVERIFY(run.ok);
    QVERIFY(run.result.cancelled);
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(run.steps, 3);
    QCOMPARE(int(m_slides.size()), 3);
    // Slides drawn ahead of the stop leave no file behind.
    QCOMPARE(FilesInFolder().size(), 3);
    QCOMPARE(engine.closes.load(), 1);
}

// A Cancel during opening differs from a deck that can't be opened: it returns true, shows nothing
// and reports a total of 0, where a failure leaves the total at -1.
void ConversionWorkerTest::cancelWhileTheOfficeReads()
{
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.openStatus = OfficeStatus::Cancelled;
    const Run run = Convert(engine);
    QVERIFY(run.ok);
    QVERIFY(run.result.cancelled);
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(run.total, 0);
    QCOMPARE(run.steps, 0);
    QCOMPARE(int(m_slides.size()), 0);
}

// One slide over the size limit is skipped with a warning and the conversion goes on, unlike a
// failed export or write, which ends it. The skipped slide still counts as a step, so progress
// reaches 4 of 4 with 3 files made.
void ConversionWorkerTest::tooLargeSlideIsLeftOut()
{
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = 4;
    engine.noisySlides = {2};
    ConversionSettings settings;
    settings.slideQuality = 100;
    // Random pixels make a file far above this; a flat slide stays far below.
    settings.maxImageFileSize = 300 * 1024;
    const Run run = Convert(engine, settings);
    QVERIFY(run.ok);
    QCOMPARE(sink.shown().size(), 1);
    QCOMPARE(sink.shown().at(0).text, QStringLiteral("2ページ目は変換できませんでした。"));
    QCOMPARE(sink.shown().at(0).style, MessageStyles::WarningOk);
    // A text composed with the page number has no message number of its own, so its help context
    // is 0.
    QCOMPARE(sink.shown().at(0).helpContext, 0);
    QCOMPARE(run.steps, 4);
    QCOMPARE(run.result.skipped, QList<int>{2});
    // Numbers are not compacted: the slide after the gap keeps its own.
    const QStringList names{QStringLiteral("PPTConvD-001.jpg"), QStringLiteral("PPTConvD-003.jpg"),
                            QStringLiteral("PPTConvD-004.jpg")};
    QCOMPARE(FilesInFolder(), names);
    QCOMPARE(int(m_slides.size()), 3);
    QCOMPARE(m_slides.at(1), names.at(1));
}

// Here the path gives nothing away about its contents, so the missing slides are noticed only
// after the engine has opened the deck; that is why one close is expected. Decks whose file
// already tells are covered by the next test, where the engine is never opened.
void ConversionWorkerTest::deckWithoutSlides()
{
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = 0;
    const Run run = Convert(engine);
    QVERIFY(run.ok);
    // Said so, naming the deck; nothing converted, and no presentation to keep.
    QCOMPARE(sink.shown().size(), 1);
    QVERIFY2(sink.shown().first().text.contains(QFileInfo(engine.openedPath).fileName()),
             qPrintable(sink.shown().first().text));
    QVERIFY(run.result.noSlides);
    QCOMPARE(run.total, 0);
    QCOMPARE(run.steps, 0);
    QCOMPARE(int(m_slides.size()), 0);
    QCOMPARE(engine.closes.load(), 1);
}

void ConversionWorkerTest::deckFileToldBeforeTheOffice_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("messages");
    // The office would make one blank slide of these, or fail without saying why. A deck
    // without slides is told in a composed text (no number of its own) that names the file.
    QTest::newRow("ppt without slides") << "poi__empty.ppt" << true << QList<int>{0};
    QTest::newRow("pptx without slides") << "px__test__no-slides.pptx" << true << QList<int>{0};
    QTest::newRow("ppt with a password") << "poi__Password_Protected-hello.ppt" << false << QList<int>{1001};
    QTest::newRow("odp with a password") << "password.odp" << false << QList<int>{1001};
}

void ConversionWorkerTest::deckFileToldBeforeTheOffice()
{
    QFETCH(QString, deck);
    QFETCH(bool, ok);
    QFETCH(QList<int>, messages);
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    const Run run = Convert(engine, ConversionSettings(), 0, FixturePath(QStringLiteral("decks/") + deck));
    QCOMPARE(run.ok, ok);
    QCOMPARE(sink.numbers(), messages);
    // In these rows a conversion succeeds only for a deck without slides, so the ok column is also
    // the expected noSlides. A password is a failure instead, and its total stays at -1.
    QCOMPARE(run.result.noSlides, ok);
    if (ok)
        QVERIFY2(sink.shown().first().text.contains(deck), qPrintable(sink.shown().first().text));
    QCOMPARE(engine.opens.load(), 0);
    QCOMPARE(run.total, ok ? 0 : -1);
    QCOMPARE(run.result.slideCount, 0);
    QCOMPARE(int(m_slides.size()), 0);
    QVERIFY(FilesInFolder().isEmpty());
}

void ConversionWorkerTest::hiddenSlidesAreTold_data()
{
    QTest::addColumn<QByteArray>("deck");   // empty: a path that tells nothing
    QTest::addColumn<bool>("leaveOut");
    QTest::addColumn<int>("slides");        // in the deck, hidden ones too
    QTest::addColumn<int>("made");
    QTest::addColumn<int>("message");       // its text, with the deck's name and the count; 0: none
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QList<int>>("named");  // the hidden slides the office is told of
    const QByteArray twoOfFive = TestDecks::PptxWithHiddenSlides(5, {2, 4});
    const QByteArray oneOfThree = TestDecks::PptxWithHiddenSlides(3, {3});
    const QByteArray noneHidden = TestDecks::PptxWithHiddenSlides(3, {});
    // The message depends on two things, one hidden slide or several, and converted or left out,
    // which gives 1180 to 1183. Left out, the made slides are the deck's less the hidden ones: 5 -
    // 2 = 3. The engine is given the hidden slides' numbers only when it has to leave them out.
    QTest::newRow("two hidden, converted") << twoOfFive << false << 5 << 5 << 1181 << 2 << QList<int>{};
    QTest::newRow("two hidden, left out") << twoOfFive << true << 5 << 3 << 1183 << 2 << QList<int>{2, 4};
    QTest::newRow("one hidden, converted") << oneOfThree << false << 3 << 3 << 1180 << 1 << QList<int>{};
    QTest::newRow("one hidden, left out") << oneOfThree << true << 3 << 2 << 1182 << 1 << QList<int>{3};
    QTest::newRow("none hidden, left out: nothing said") << noneHidden << true << 3 << 3 << 0 << 0 << QList<int>{};
    QTest::newRow("none hidden: nothing said") << noneHidden << false << 3 << 3 << 0 << 0 << QList<int>{};
    QTest::newRow("a deck that does not tell: nothing said") << QByteArray() << true << 3 << 3 << 0 << 0
                                                             << QList<int>{};
    QTest::newRow("every slide hidden, converted") << TestDecks::PptxWithHiddenSlides(2, {1, 2}) << false << 2 << 2
                                                   << 1181 << 2 << QList<int>{};
}

void ConversionWorkerTest::hiddenSlidesAreTold()
{
    QFETCH(QByteArray, deck);
    QFETCH(bool, leaveOut);
    QFETCH(int, slides);
    QFETCH(int, made);
    QFETCH(int, message);
    QFETCH(int, hidden);
    QFETCH(QList<int>, named);
    QString path = QStringLiteral("/decks/talk.ppt");
    // The deck's bytes are written here because the table is filled before the row's folder
    // exists. The file object ends with this block, which closes it and puts the bytes on disk
    // before the worker reads them.
    if (!deck.isEmpty()) {
        path = m_dir->filePath(QStringLiteral("hidden.pptx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(deck) == deck.size());
    }
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.slideCount = slides;
    ConversionSettings settings;
    settings.leaveOutHidden = leaveOut;
    const Run run = Convert(engine, settings, 0, path);
    QVERIFY(run.ok);
    QCOMPARE(int(m_slides.size()), made);
    QCOMPARE(run.result.slideCount, made);
    QCOMPARE(run.result.hiddenSlides, hidden);
    QCOMPARE(run.result.hiddenLeftOut, leaveOut);
    QCOMPARE(engine.hiddenLeftOut, leaveOut);
    QCOMPARE(engine.hiddenNamed, named);
    // An empty list of hidden slides can mean that there are none or that the deck didn't tell.
    // This flag separates the two, and it is set only when hidden slides are to be left out and
    // the deck could be read.
    QCOMPARE(engine.hiddenKnown, leaveOut && !deck.isEmpty());
    if (message == 0) {
        QCOMPARE(sink.shown().size(), 0);
        return;
    }
    QCOMPARE(sink.shown().size(), 1);
    QCOMPARE(sink.shown().first().text, FormatMessageText(TextTable::BuiltIn()->Text(message), {QStringLiteral("hidden.pptx"), hidden}));
    QCOMPARE(sink.shown().first().style.icon, MessageIcon::Information);
}

void ConversionWorkerTest::deckOfHiddenSlidesOnly()
{
    // Left out, nothing is left: said so before the office is started, as for a deck without slides.
    const QString path = m_dir->filePath(QStringLiteral("all-hidden.pptx"));
    const QByteArray deck = TestDecks::PptxWithHiddenSlides(2, {1, 2});
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(deck) == deck.size());
    // The file object lives to the end of the test, so it has to be closed by hand; otherwise
    // bytes still in its buffer might be missing when the worker reads the deck.
    file.close();
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    ConversionSettings settings;
    settings.leaveOutHidden = true;
    const Run run = Convert(engine, settings, 0, path);
    QVERIFY(run.ok);
    // Treated as a deck without slides, so the conversion succeeds with a total of 0, but with a
    // message of its own, 1184. When hidden slides are converted, the same deck gives 2 slides, as
    // the last row of the table before shows.
    QVERIFY(run.result.noSlides);
    QCOMPARE(engine.opens.load(), 0);
    QCOMPARE(run.total, 0);
    QCOMPARE(int(m_slides.size()), 0);
    QCOMPARE(sink.shown().size(), 1);
    QCOMPARE(sink.shown().first().text, FormatMessageText(TextTable::BuiltIn()->Text(1184), {QStringLiteral("all-hidden.pptx")}));
}

void ConversionWorkerTest::blankSlidesAreWarnedAbout_data()
{
    QTest::addColumn<QByteArray>("deck");      // its bytes; empty: a path that tells nothing
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("allBlank");        // else the second of three slides has ink
    QTest::addColumn<QColor>("colour");        // of the blank slides
    QTest::addColumn<QList<int>>("messages");
    const QByteArray presentation = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                                    "<p:sldIdLst><p:sldId id=\"256\"/><p:sldId id=\"257\"/><p:sldId id=\"258\"/>"
                                    "</p:sldIdLst></p:presentation>";
    // A background and an empty shape tree: the slide holds no text or picture that could be
    // missing, so a blank image of it is what the deck asks for.
    const QByteArray emptySlide = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                                  "<p:cSld><p:bg/><p:spTree/></p:cSld></p:sld>";
    const QByteArray plainDeck = TestDecks::StoredZip({{"ppt/presentation.xml", presentation},
                                                       {"ppt/slides/slide1.xml", emptySlide},
                                                       {"ppt/slides/slide2.xml", emptySlide},
                                                       {"ppt/slides/slide3.xml", emptySlide}});
    // A real deck with text on its slides serves as the opposite case. A blank white image of it
    // means that something was lost, and the same deck in black shows that the colour alone can
    // rule the warning out.
    QFile withText(FixturePath(QStringLiteral("decks/three-slides.odp")));
    QVERIFY(withText.open(QIODevice::ReadOnly));
    const QByteArray textDeck = withText.readAll();
    const QColor white(Qt::white);
    QTest::newRow("a deck that does not tell: warned") << QByteArray() << QStringLiteral("talk.ppt") << true << white
                                                        << QList<int>{1002};
    QTest::newRow("slides with text that came out blank: warned") << textDeck << QStringLiteral("three.odp") << true
                                                                   << white << QList<int>{1002};
    QTest::newRow("slides that are plain fills by design") << plainDeck << QStringLiteral("fills.pptx") << true << white
                                                           << QList<int>{};
    // One slide with something on it is a deck with blank slides in it, nothing to warn about.
    QTest::newRow("one slide of three with ink") << QByteArray() << QStringLiteral("talk.ppt") << false << white
                                                 << QList<int>{};
    // Black slides (a deck that ends in black, slides for a dark room) are no blank pages.
    QTest::newRow("slides all black") << textDeck << QStringLiteral("three.odp") << true << QColor(Qt::black)
                                      << QList<int>{};
}

// The warning changes nothing in the outcome: with or without message 1002 the conversion succeeds
// and lists its 3 slides.
void ConversionWorkerTest::blankSlidesAreWarnedAbout()
{
    QFETCH(QByteArray, deck);
    QFETCH(QString, name);
    QFETCH(bool, allBlank);
    QFETCH(QColor, colour);
    QFETCH(QList<int>, messages);
    QString path = QStringLiteral("/decks/") + name;
    if (!deck.isEmpty()) {
        path = m_dir->filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(deck) == deck.size());
    }
    TestMessageSink sink;
    m_messages = sink.Messages();
    ScriptedOfficeEngine engine;
    engine.blankSlides = allBlank;
    engine.blankColour = colour;
    if (!allBlank)
        engine.noisySlides = {2};
    const Run run = Convert(engine, ConversionSettings(), 0, path);
    QVERIFY(run.ok);
    QCOMPARE(int(m_slides.size()), 3);   // kept either way: the user decides
    QCOMPARE(sink.numbers(), messages);
}

void ConversionWorkerTest::presentationPathForDeck_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QString>("expected");
    // Only the last extension is replaced, whatever its case, so talk.final.ppt keeps its first
    // dot. A dot counts only in the file's name: /x/v1.2/talk has no extension, and .plf is added
    // at the end instead of cutting the folder at v1.
    QTest::newRow("plain") << QStringLiteral("/talks/demo.ppt") << QStringLiteral("/talks/demo.plf");
    QTest::newRow("upper-case extension") << QStringLiteral("/x/talk.PPT") << QStringLiteral("/x/talk.plf");
    QTest::newRow("two dots") << QStringLiteral("/x/talk.final.ppt") << QStringLiteral("/x/talk.final.plf");
    QTest::newRow("dot only in a folder") << QStringLiteral("/x/v1.2/talk") << QStringLiteral("/x/v1.2/talk.plf");
}

void ConversionWorkerTest::presentationPathForDeck()
{
    QFETCH(QString, deck);
    QFETCH(QString, expected);
    QCOMPARE(PresentationPathForDeck(deck), expected);
}

// The class is declared in this source file, so the code moc generates for it is included below,
// after the class it needs to know.
KV_TEST_MAIN(ConversionWorkerTest, QGuiApplication)
#include "ConversionWorkerTest.moc"
