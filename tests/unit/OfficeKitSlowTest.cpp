/*
 * Drives the office engine against a real office installation and checks rendered pixels,
 * cancelling, refusal of a non-presentation, links inside embedded pictures, the fallback without
 * a worker, and a worker kept across decks. The tests judge worker processes from outside, by
 * scanning /proc, rather than by asking the engine. The setup builds one white deck whose path
 * several tests share, so it has to run first. Most tests open a deck with a status flag, confirm
 * which path paints it, then inspect the exported image. The fallback test changes process-wide
 * settings and puts them back, because the test after it needs the worker again.
 */
#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/TextTable.h"
#include "conversion/ConversionWorker.h"
#include "conversion/LibreOfficeEngine.h"
#include "conversion/RenderWorkerProgram.h"
#include "conversion/ResidentRenderWorker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Render workers of this process still running (the sandbox around one has its name too).
int KitWorkersRunning()
{
    int running = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        // /proc also holds entries that are not processes, and a process can end between the
        // listing and the open; both are passed over rather than treated as errors.
        if (!pid.at(0).isDigit() || !cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // The state letter follows the name in parentheses, as in "123 (name) Z 1 ...". A worker
        // that was killed but not yet reaped is in state Z and does not count as running.
        const QByteArray line = stat.readAll();
        // Searching the whole command line also finds a sandbox that merely has the worker among
        // its arguments. The working directory must lie under the temp folder, which leaves out
        // workers running elsewhere on the machine.
        if (cmdline.readAll().contains("kvpx-render") && !line.contains(") Z ")
            && QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).symLinkTarget().startsWith(
                QDir::tempPath()))
            ++running;
    }
    return running;
}

// The render worker processes themselves (not the sandbox around them) of this test's runs.
QStringList KitWorkerPids()
{
    QStringList pids;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!pid.at(0).isDigit() || !cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // Arguments in cmdline are separated by NUL bytes, so the first piece is the program
        // itself. A sandbox that names the worker in a later argument is not matched here.
        const QByteArray program = cmdline.readAll().split('\0').value(0);
        if (program.endsWith("/kvpx-render") && !stat.readAll().contains(") Z ")
            && QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).symLinkTarget().startsWith(
                QDir::tempPath()))
            pids.append(pid);
    }
    return pids;
}

// User plus kernel time the process has used so far, in clock ticks, or -1 when its stat file
// can't be opened or is too short.
qint64 CpuTicks(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The process name may itself contain spaces and parentheses, so splitting starts after the
    // last ')'. Index 0 is then the state, the third field of stat, which puts user time (field
    // 14) at index 11 and kernel time (field 15) at index 12.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Filled by the message handler, which Qt may call from any thread, so both the writer and the
// reader take the mutex.
QStringList g_kitLog;
std::mutex g_kitLogMutex;
void KeepKitLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(g_kitLogMutex);
    g_kitLog.append(message);
}

} // namespace

// The render worker with the real office, on decks the office makes at test time.
class OfficeKitSlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void whiteSlideHasNoEditingMarks();
    void cancelEndsTheWorkerAtOnce();
    void drawingIsNotAPresentation();
    void linksInsideSvgPicturesAreNotFollowed_data();
    void linksInsideSvgPicturesAreNotFollowed();
    void withoutTheWorkerTheExportTakesOver();
    void sessionWorkerServesEveryDeck();

private:
    QTemporaryDir m_dir;
    QString m_white;
};

void OfficeKitSlowTest::initTestCase()
{
    // A skip or failure in this function keeps all the tests below from running, so they can rely
    // on the office and the deck being there.
    QVERIFY(m_dir.isValid());
    if (LibreOfficeEngine::FindProgram().isEmpty())
        QSKIP("the office suite is not installed");
    if (OfficeKitProgramFolder(LibreOfficeEngine::FindProgram()).isEmpty())
        QSKIP("this office has no C API library");
    // A white 4:3 slide with a title placeholder left empty and a slide-number field: the
    // editing view frames both, and draws a border and shadow around the page.
    QByteArray flat = TestDecks::FlatPresentation(25.4, 19.05, {TestDecks::Slide{{QStringLiteral("x")}}});
    // The added style has neither fill nor line, so the page-number frame that uses it puts no ink
    // of its own on the slide.
    flat.replace("</office:automatic-styles>", "<style:style style:name=\"plain\" style:family=\"graphic\">"
                 "<style:graphic-properties draw:fill=\"none\" draw:stroke=\"none\"/></style:style></office:automatic-styles>");
    // Both frames touch the page edge on purpose: the title spans the full width from the top, and
    // the number frame ends at 20 + 5.4 = 25.4 cm and 17 + 2.05 = 19.05 cm, the bottom right
    // corner. An outline around either would show in the outermost pixels.
    flat.replace("</draw:page>",
                 "<draw:frame presentation:class=\"title\" presentation:placeholder=\"true\" svg:x=\"0cm\" svg:y=\"0cm\" "
                 "svg:width=\"25.4cm\" svg:height=\"3cm\"><draw:text-box/></draw:frame>"
                 "<draw:frame draw:style-name=\"plain\" svg:x=\"20cm\" svg:y=\"17cm\" svg:width=\"5.4cm\" svg:height=\"2.05cm\"><draw:text-box>"
                 "<text:p><text:page-number>1</text:page-number></text:p></draw:text-box></draw:frame></draw:page>");
    QString error;
    const QStringList decks = TestDecks::MakeDecks({{QStringLiteral("white-edges"), flat}}, QStringLiteral("odp"), &error);
    QVERIFY2(decks.size() == 1, qPrintable(error));
    m_white = decks.first();
}

void OfficeKitSlowTest::whiteSlideHasNoEditingMarks()
{
    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(engine.Open(m_white, status), OfficeStatus::Ok);
    // Without this check the export fallback could paint the slide and the test would pass without
    // touching the worker.
    QVERIFY(engine.PaintsWithRenderWorker());
    QCOMPARE(engine.SlideCount(), 1);
    // In points: 25.4 cm is 10 inches or 720 points, 19.05 cm is 7.5 inches or 540.
    QCOMPARE(engine.SlideSize(1), QSizeF(720, 540));
    const QImage slide = engine.ExportSlide(1, QSize(1024, 768));
    QCOMPARE(slide.size(), QSize(1024, 768));
    // The text frame's "x" is the only ink; the page-number field's digit is drawn, unframed.
    QStringList marks;
    // Only the outermost rows and columns are looked at, and they must be pure white. Corners may
    // be listed twice, which doesn't matter since the list has to be empty.
    for (int x = 0; x < slide.width(); ++x) {
        for (int y : {0, slide.height() - 1}) {
            if (slide.pixel(x, y) != qRgb(255, 255, 255))
                marks << QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    for (int y = 0; y < slide.height(); ++y) {
        for (int x : {0, slide.width() - 1}) {
            if (slide.pixel(x, y) != qRgb(255, 255, 255))
                marks << QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    QVERIFY2(marks.isEmpty(), qPrintable(marks.mid(0, 10).join(QLatin1Char(' '))));
    // Nothing of the empty title placeholder (its prompt, its frame) in the top band, above the
    // text frame (2 cm down).
    int ink = 0;
    // Two centimetres are about 80 pixels at 1024 pixels for 25.4 cm, so stopping at row 75 stays
    // clear of the text frame. A grey of 250 or more still passes as white.
    for (int y = 2; y < 75; ++y)
        for (int x = 2; x < 1022; ++x)
            ink += qGray(slide.pixel(x, y)) < 250;
    QCOMPARE(ink, 0);
    // The count below is taken once, without waiting, so the worker must be gone by the time Close
    // returns.
    engine.Close();
    QCOMPARE(KitWorkersRunning(), 0);
}

void OfficeKitSlowTest::cancelEndsTheWorkerAtOnce()
{
    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(engine.Open(m_white, status), OfficeStatus::Ok);
    // Makes sure there is a worker to end; otherwise the loop below would finish at once and prove
    // nothing.
    QVERIFY(KitWorkersRunning() > 0);
    QElapsedTimer timer;
    timer.start();
    // Setting the flag is all that happens here: no engine call follows until the worker has gone,
    // so the cancel has to take effect without one.
    status = WorkerStatus::CancelRequested;
    // The 5 second limit only keeps a failing run from hanging; the real demand is the 500 ms
    // checked after it.
    while (KitWorkersRunning() > 0 && timer.elapsed() < 5000)
        QThread::msleep(5);
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(engine.WaitForSlide(1), OfficeStatus::Cancelled);
    QVERIFY(engine.ExportSlide(1, QSize(1024, 768)).isNull());
    engine.Close();
}

void OfficeKitSlowTest::drawingIsNotAPresentation()
{
    // A drawing the office reads well, but as a drawing: no slides of it.
    QByteArray drawing = TestDecks::FlatPresentation(25.4, 19.05, {TestDecks::Slide{{QStringLiteral("D")}}});
    // The media type and the body element are both changed, so the file is a consistent drawing
    // and not a damaged presentation.
    drawing.replace("application/vnd.oasis.opendocument.presentation", "application/vnd.oasis.opendocument.graphics");
    drawing.replace("<office:presentation>", "<office:drawing>");
    drawing.replace("</office:presentation>", "</office:drawing>");
    const QString path = m_dir.filePath(QStringLiteral("drawing.fodg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(drawing);
    file.close();
    TestMessageSink sink;
    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    WorkerStatusFlag status(WorkerStatus::Running);
    ConversionResult result;
    QVERIFY(!ConversionWorker(path, m_dir.filePath(QStringLiteral("drawing")), engine, ConversionSettings(), ReportTo(sink.Messages()),
                              status, result));
    // Exactly one message is expected, so a second, follow-up error would fail the test too.
    QCOMPARE(sink.numbers(), QList<int>{1330});
    QVERIFY(result.slides.isEmpty());
    // The engine is still in scope and was not closed here, so the conversion itself must have
    // ended the worker before returning.
    QCOMPARE(KitWorkersRunning(), 0);
}

void OfficeKitSlowTest::linksInsideSvgPicturesAreNotFollowed_data()
{
    QTest::addColumn<bool>("sandboxed");
    QTest::newRow("in the sandbox: a picture of the office's installation") << true;
    QTest::newRow("without a sandbox: a picture of the user's") << false;
}

void OfficeKitSlowTest::linksInsideSvgPicturesAreNotFollowed()
{
    QFETCH(bool, sandboxed);
    // Inside the sandbox only the system is there to be shown; without it, any file of the user.
    QString picture = OfficeKitProgramFolder(LibreOfficeEngine::FindProgram()) + QStringLiteral("/intro.png");
    if (!sandboxed) {
        picture = m_dir.filePath(QStringLiteral("private.png"));
        QImage red(64, 64, QImage::Format_RGB32);
        // Strong red can't pass the test for blue below, so a followed link shows up in every
        // sampled pixel it covers.
        red.fill(QColor(230, 20, 20));
        QVERIFY(red.save(picture, "PNG"));
    }
    if (!QFileInfo::exists(picture))
        QSKIP("no picture to link to");
    // A blue square, covered by the linked picture when the link is followed.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"200\" height=\"200\"><rect width=\"200\" height=\"200\" fill=\"#0000ff\"/>"
                           "<image width=\"200\" height=\"200\" preserveAspectRatio=\"none\" xlink:href=\""
        + QUrl::fromLocalFile(picture).toEncoded() + "\"/></svg>";
    QByteArray flat = TestDecks::FlatPresentation(25.4, 19.05, {TestDecks::Slide{}});
    // The SVG is embedded in the deck as base64, so the link sits inside the picture's own data
    // and not in the deck's markup.
    flat.replace("</draw:page>", "<draw:frame svg:x=\"5cm\" svg:y=\"5cm\" svg:width=\"10cm\" svg:height=\"10cm\">"
                                 "<draw:image><office:binary-data>" + svg.toBase64()
                                 + "</office:binary-data></draw:image></draw:frame></draw:page>");
    const QString deck = m_dir.filePath(QStringLiteral("svg-link.fodp"));
    QFile file(deck);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(flat);
    file.close();

    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    if (!sandboxed)
        engine.SetSandbox(OfficeSandbox::None());
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(engine.Open(deck, status), OfficeStatus::Ok);
    QVERIFY(engine.PaintsWithRenderWorker());
    const QImage slide = engine.ExportSlide(1, QSize(1024, 768));
    QVERIFY(!slide.isNull());
    // 5 to 15 cm of 25.4: pixels 202 to 604; looked at inside, off the edges.
    int notBlue = 0;
    // Every fourth pixel each way gives 90 x 90 samples. White fails the test as well, because its
    // red is 255, so a picture that was not drawn at all can't pass for one whose link was
    // ignored.
    for (int y = 220; y < 580; y += 4)
        for (int x = 220; x < 580; x += 4)
            notBlue += !(qBlue(slide.pixel(x, y)) > 200 && qRed(slide.pixel(x, y)) < 60 && qGreen(slide.pixel(x, y)) < 60);
    QCOMPARE(notBlue, 0);
}

void OfficeKitSlowTest::withoutTheWorkerTheExportTakesOver()
{
    // Remembered so that it can be restored below, since the folder setting outlives this test.
    const QString workers = QFileInfo(RenderWorkerProgram(kOfficeRenderWorker)).absolutePath();
    SetRenderWorkerFolder(QString());
    const QtMessageHandler previous = qInstallMessageHandler(KeepKitLog);
    // Two separate engines, so a notice held back only within one engine would appear twice and
    // fail the count at the end.
    for (int run = 0; run < 2; ++run) {
        LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
        WorkerStatusFlag status(WorkerStatus::Running);
        QCOMPARE(engine.Open(m_white, status), OfficeStatus::Ok);
        QVERIFY(!engine.PaintsWithRenderWorker());
        QCOMPARE(engine.SlideCount(), 1);
        QCOMPARE(engine.ExportSlide(1, QSize(1024, 768)).size(), QSize(1024, 768));
    }
    qInstallMessageHandler(previous);
    SetRenderWorkerFolder(workers);
    // Said once, however many decks go that way.
    std::lock_guard lock(g_kitLogMutex);
    QCOMPARE(g_kitLog.count(TextTable::BuiltIn()->Text(1331)), 1);
}

void OfficeKitSlowTest::sessionWorkerServesEveryDeck()
{
    auto resident = std::make_shared<ResidentRenderWorker>(LibreOfficeEngine::FindProgram(), TestDecks::ProfileFolder());
    QCOMPARE(resident->Start(), OfficeStatus::Ok);
    const QStringList started = KitWorkerPids();
    // The worker is up before any deck has been opened.
    QCOMPARE(started.size(), 1);
    // Waiting for a deck costs nothing.
    const qint64 before = CpuTicks(started.first());
    QThread::msleep(500);
    QCOMPARE(CpuTicks(started.first()), before);
    // Each call uses a new engine that shares the one resident worker. Closing that engine must
    // leave the worker running, which the unchanged process id after two calls confirms.
    auto convert = [&] {
        LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
        engine.SetResidentWorker(resident);
        WorkerStatusFlag status(WorkerStatus::Running);
        const bool ok = engine.Open(m_white, status) == OfficeStatus::Ok && engine.PaintsWithRenderWorker()
            && engine.ExportSlide(1, QSize(1024, 768)).size() == QSize(1024, 768);
        engine.Close();
        return ok;
    };
    QVERIFY(convert());
    QVERIFY(convert());
    QCOMPARE(KitWorkerPids(), started);
    QVERIFY(resident->IsReady());
    // One that died is started again for the next deck.
    ::kill(started.first().toInt(), SIGKILL);
    // The death is noticed some time after the signal, so this polls instead of checking once.
    QTRY_VERIFY(!resident->IsReady());
    QVERIFY(convert());
    const QStringList again = KitWorkerPids();
    QCOMPARE(again.size(), 1);
    QVERIFY(again != started);
    // The engines made in the lambda are gone and the lambda holds only a reference, so this is
    // expected to drop the last owner, and the worker must have ended by the time it returns.
    resident.reset();
    QCOMPARE(KitWorkerPids(), QStringList());
}

KV_TEST_MAIN(OfficeKitSlowTest, QGuiApplication)
#include "OfficeKitSlowTest.moc"
