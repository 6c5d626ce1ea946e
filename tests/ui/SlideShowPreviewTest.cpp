/*
 * Checks what the slide show paints by sampling colours from grabbed frames. The slides are plain
 * colour fields, so a string of four letters, one for each quarter of the window, describes a
 * frame and shows which part of which slide stands where. Transitions are frozen at a chosen
 * progress and the interval's end is called directly, which keeps the results independent of the
 * clock. Slide images are made once and shared; each test opens previews of its own with the
 * settings it needs.
 */
#include "TestEnvironment.h"
#include "document/Presentation.h"
#include "ui/SlideShowPreview.h"
#include "ui/TransitionPainter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QHash<QChar, QColor> Colours{
    {QLatin1Char('r'), QColor(255, 0, 0)},   {QLatin1Char('g'), QColor(0, 255, 0)},
    {QLatin1Char('b'), QColor(0, 0, 255)},   {QLatin1Char('y'), QColor(255, 255, 0)},
    {QLatin1Char('m'), QColor(255, 0, 255)}, {QLatin1Char('k'), QColor(0, 0, 0)},
    {QLatin1Char('w'), QColor(255, 255, 255)},
};

// Which of the colours above a pixel is; '?' for none.
QChar Name(const QColor& colour)
{
    // The order of the hash does not matter: two of these colours differ by 255 in at least one
    // channel, so with a tolerance below 40 at most one can match.
    for (auto it = Colours.begin(); it != Colours.end(); ++it) {
        const QColor& c = it.value();
        if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
            && qAbs(c.blue() - colour.blue()) < 40)
            return it.key();
    }
    return QLatin1Char('?');
}

// Slide 1 is red; slide 2 has four coloured quarters (green, blue / yellow, magenta), so where
// each quarter shows tells how the slide stands; slide 3 is white.
QStringList MakeSlides(const QString& folder)
{
    // The same size that Open() gives the window, so one slide pixel falls on one window pixel.
    const QSize size(1024, 768);
    QImage red(size, QImage::Format_RGB32);
    red.fill(Colours[QLatin1Char('r')]);
    QImage quarters(size, QImage::Format_RGB32);
    QPainter p(&quarters);
    // The four rectangles meet at (512, 384) and cover the whole image, which has no defined
    // contents before this.
    p.fillRect(0, 0, 512, 384, Colours[QLatin1Char('g')]);
    p.fillRect(512, 0, 512, 384, Colours[QLatin1Char('b')]);
    p.fillRect(0, 384, 512, 384, Colours[QLatin1Char('y')]);
    p.fillRect(512, 384, 512, 384, Colours[QLatin1Char('m')]);
    // The painter lets go of the image before it is copied into the list below.
    p.end();
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white);
    QStringList paths;
    int n = 0;
    for (const QImage& image : {red, quarters, white}) {
        // File names count from 1 but the preview counts from 0: slide-2.png is CurrentSlide() 1.
        paths << QDir(folder).filePath(QStringLiteral("slide-%1.png").arg(++n));
        image.save(paths.last());
    }
    return paths;
}

// The colours at the centres of the four quarters of the picture: top left, top right, bottom
// left, bottom right.
QString Quarters(const QImage& image)
{
    QString names;
    // In a 1024 x 768 frame the points are (256, 192), (768, 192), (256, 576) and (768, 576). They
    // lie far from the middle lines, where the edge of a half-done slide-in or wipe runs.
    for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)})
        names += Name(image.pixelColor(int(at.x() * image.width()), int(at.y() * image.height())));
    return names;
}

SlideShowSettings Settings(int interval, int repeat, int effect)
{
    // The interval is in seconds, and 0 makes a manual show. Its field has 16 bits and that of
    // Repeat 8, so larger values would be cut off by the casts.
    SlideShowSettings settings;
    settings.Interval = std::uint16_t(interval);
    settings.Repeat = std::uint8_t(repeat);
    settings.Effect = std::uint16_t(effect);
    return settings;
}

} // namespace

class SlideShowPreviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, which all rely on the images it writes.
    void initTestCase();
    void halfWay_data();
    void halfWay();
    void dissolveShowsHalfTheBlocks();
    void transitionEnds();
    void stepping_data();
    void stepping();
    void automaticShow_data();
    void automaticShow();
    void missingImageIsBlack();
    void escapeEnds();

private:
    std::unique_ptr<SlideShowPreview> Open(const SlideShowSettings& settings);
    QTemporaryDir m_dir;
    // In show order; the position in the list is the slide number that CurrentSlide() gives.
    QStringList m_slides;
};

void SlideShowPreviewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_slides = MakeSlides(m_dir.path());
}

std::unique_ptr<SlideShowPreview> SlideShowPreviewTest::Open(const SlideShowSettings& settings)
{
    auto preview = std::make_unique<SlideShowPreview>(m_slides, settings);
    preview->resize(1024, 768);
    preview->show();
    // QVERIFY cannot be used in a function that returns a value, so a failure is reported as null
    // and each caller checks for it.
    if (!QTest::qWaitForWindowExposed(preview.get()))
        return nullptr;
    return preview;
}

void SlideShowPreviewTest::halfWay_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("quarters");
    // From red to the four-quarter slide. A slide-in brings the far side of the new slide in
    // first; a wipe uncovers the near side of it where it stands.
    QTest::newRow("slide-in left to right") << 0x0503 << "brmr";
    // At half way the new slide is still 512 pixels too far right: its left half, green over
    // yellow, fills the right of the window, and red remains on the left. Read by rows, that is r
    // g, r y.
    QTest::newRow("slide-in right to left") << 0x0501 << "rgry";
    QTest::newRow("slide-in top to bottom") << 0x0504 << "ymrr";
    QTest::newRow("slide-in bottom to top") << 0x0502 << "rrgb";
    // The new slide does not move here: its left half, green over yellow, is uncovered in place
    // while the right stays red, giving g r, y r.
    QTest::newRow("wipe left to right") << 0x0B03 << "gryr";
    QTest::newRow("wipe right to left") << 0x0B01 << "rbrm";
    QTest::newRow("wipe top to bottom") << 0x0B04 << "gbrr";
    QTest::newRow("wipe bottom to top") << 0x0B02 << "rrym";
}

void SlideShowPreviewTest::halfWay()
{
    QFETCH(int, effect);
    QFETCH(QString, quarters);
    auto preview = Open(Settings(0, 0, effect));
    QVERIFY(preview);
    // Open() waits for the window, not for the opening transition. Stepping on must therefore
    // start from the whole red slide, even if that one was still coming in.
    preview->Forward();
    QCOMPARE(preview->CurrentSlide(), 1);
    QVERIFY(preview->InTransition());
    // Holds the transition at this progress, so the frame does not depend on how long the grab
    // takes.
    preview->FreezeTransition(0.5);
    QCOMPARE(Quarters(preview->grab().toImage()), quarters);

    // The ends of the change are the two slides themselves.
    preview->FreezeTransition(0.0);
    QCOMPARE(Quarters(preview->grab().toImage()), QStringLiteral("rrrr"));
    preview->FreezeTransition(1.0);
    QCOMPARE(Quarters(preview->grab().toImage()), QStringLiteral("gbym"));
}

void SlideShowPreviewTest::dissolveShowsHalfTheBlocks()
{
    auto preview = Open(Settings(0, 0, 0x0601));
    QVERIFY(preview);
    preview->Forward();
    for (const double progress : {0.25, 0.5}) {
        preview->FreezeTransition(progress);
        const QImage frame = preview->grab().toImage();
        // Count the blocks, each 16 x 16 at this size, by their centres.
        int shown = 0;
        int old = 0;
        for (int row = 0; row < TransitionPainter::DissolveRows; ++row) {
            for (int column = 0; column < TransitionPainter::DissolveColumns; ++column) {
                // The centre of the block, away from its edges: column 3 is sampled at x = 3 * 16
                // + 8 = 56.
                const QChar c = Name(frame.pixelColor(column * 16 + 8, row * 16 + 8));
                if (c == QLatin1Char('r'))
                    ++old;
                else if (QStringLiteral("gbym").contains(c))
                    ++shown;
            }
        }
        const int all = TransitionPainter::DissolveRows * TransitionPainter::DissolveColumns;
        // A block of some other colour, a mixed one or a leftover black, would be in neither count
        // and fail here.
        QCOMPARE(shown + old, all);
        // The share is exact, not approximate: a 1024 x 768 frame holds 64 x 48 = 3072 such
        // blocks, so 768 are new at 0.25 and 1536 at 0.5.
        QCOMPARE(shown, int(all * progress));
        // The new blocks are scattered over the screen, not swept from one side.
        int inLeftHalf = 0;
        for (int row = 0; row < TransitionPainter::DissolveRows; ++row) {
            for (int column = 0; column < TransitionPainter::DissolveColumns / 2; ++column) {
                if (Name(frame.pixelColor(column * 16 + 8, row * 16 + 8)) != QLatin1Char('r'))
                    ++inLeftHalf;
            }
        }
        // With 768 new blocks an even spread puts 384 in the left half; 308 to 460 pass. A sweep
        // from one side would give nearly all or none.
        QVERIFY(inLeftHalf > shown * 0.4 && inLeftHalf < shown * 0.6);
    }
}

void SlideShowPreviewTest::transitionEnds()
{
    // The show opens on its first slide, coming in from black.
    auto preview = Open(Settings(0, 0, 0x0B03));
    QVERIFY(preview);
    QCOMPARE(preview->CurrentSlide(), 0);
    preview->FreezeTransition(0.5);
    // The wipe from the left has uncovered the red slide in the left half, and the right half is
    // still black.
    QCOMPARE(Quarters(preview->grab().toImage()), QStringLiteral("rkrk"));

    // The opening transition is still frozen at 0.5. Forward() must drop that and start one that
    // runs to its end by itself.
    preview->Forward();
    QTRY_VERIFY(!preview->InTransition());
    QCOMPARE(preview->TransitionProgress(), 1.0);
    QCOMPARE(Quarters(preview->grab().toImage()), QStringLiteral("gbym"));

    // Without an effect the next slide is there at once.
    auto cut = Open(Settings(0, 0, 0));
    QVERIFY(cut);
    // With effect 0 there is no coming in from black either.
    QVERIFY(!cut->InTransition());
    cut->Forward();
    QVERIFY(!cut->InTransition());
    QCOMPARE(Quarters(cut->grab().toImage()), QStringLiteral("gbym"));
}

void SlideShowPreviewTest::stepping_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("input");       // keys: > < space, c click, r right click
    QTest::addColumn<QList<int>>("slides");   // the slide after each

    // Without repeat, the third step finds no further slide and stays on 2.
    QTest::newRow("forward to the end") << 0 << ">>>" << QList<int>{1, 2, 2};
    QTest::newRow("forward wraps") << 1 << ">>>" << QList<int>{1, 2, 0};
    QTest::newRow("back stops") << 0 << "<><" << QList<int>{0, 1, 0};
    // From slide 0, back goes to the last slide, 2, and from there to 1.
    QTest::newRow("back wraps") << 1 << "<<" << QList<int>{2, 1};
    // Space and the left button go forward, the right button goes back.
    QTest::newRow("space and clicks") << 0 << " cr" << QList<int>{1, 2, 1};
}

void SlideShowPreviewTest::stepping()
{
    QFETCH(int, repeat);
    QFETCH(QString, input);
    QFETCH(QList<int>, slides);
    auto preview = Open(Settings(0, repeat, 0x0501));
    QVERIFY(preview);
    QList<int> seen;
    for (const QChar c : input) {
        switch (c.unicode()) {
        case '>': QTest::keyClick(preview.get(), Qt::Key_Right); break;
        case '<': QTest::keyClick(preview.get(), Qt::Key_Left); break;
        case ' ': QTest::keyClick(preview.get(), Qt::Key_Space); break;
        case 'c': QTest::mouseClick(preview.get(), Qt::LeftButton); break;
        case 'r': QTest::mouseClick(preview.get(), Qt::RightButton); break;
        }
        // Read right after the input, with the slide-in still to run: CurrentSlide() names the new
        // slide from the start of its transition, and the next input does not have to wait.
        seen << preview->CurrentSlide();
    }
    QCOMPARE(seen, slides);
    QTRY_VERIFY(!preview->InTransition());
    // No timer runs in a manual show.
    QCOMPARE(preview->PendingAutomaticDelay(), 0);
}

void SlideShowPreviewTest::automaticShow_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("effect");
    QTest::newRow("5 s, no effect") << 5 << 0 << 0;
    // 300 s is 300000 ms, more than 16 bits hold, so the delay must be computed in a wider type
    // than the Interval field.
    QTest::newRow("5 min, dissolve, repeat") << 300 << 1 << 0x0601;
}

// The timer is not waited for: its run-out is called directly.
void SlideShowPreviewTest::automaticShow()
{
    QFETCH(int, interval);
    QFETCH(int, repeat);
    QFETCH(int, effect);
    auto preview = Open(Settings(interval, repeat, effect));
    QVERIFY(preview);
    // The wait starts once the slide stands.
    QTRY_COMPARE(preview->PendingAutomaticDelay(), interval * 1000);
    preview->OnIntervalElapsed();
    QCOMPARE(preview->CurrentSlide(), 1);
    // Each slide starts a wait of its own, and with the dissolve only after the transition has
    // ended, hence the retrying compare.
    QTRY_COMPARE(preview->PendingAutomaticDelay(), interval * 1000);
    preview->OnIntervalElapsed();
    QCOMPARE(preview->CurrentSlide(), 2);
    // The delay is read only after the transition. Before that, a 0 could just mean that the wait
    // had not started yet.
    QTRY_VERIFY(!preview->InTransition());
    if (repeat) {
        QCOMPARE(preview->PendingAutomaticDelay(), interval * 1000);
        // The wait on the last slide leads back to slide 0 when the show repeats.
        preview->OnIntervalElapsed();
        QCOMPARE(preview->CurrentSlide(), 0);
    } else {
        // The show stays on its last slide.
        QCOMPARE(preview->PendingAutomaticDelay(), 0);
    }
}

void SlideShowPreviewTest::missingImageIsBlack()
{
    // The first path names a file that does not exist; the second is the four-quarter slide.
    SlideShowPreview preview({QDir(m_dir.path()).filePath(QStringLiteral("gone.jpg")), m_slides.at(1)},
                             Settings(0, 0, 0));
    // The same 4:3 shape as the slide, so it fills the window without bars and the quarter points
    // still fall on its quarters.
    preview.resize(320, 240);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(Quarters(preview.grab().toImage()), QStringLiteral("kkkk"));
    // A slide without an image keeps its place in the show and does not block the step to the next
    // one.
    preview.Forward();
    QCOMPARE(Quarters(preview.grab().toImage()), QStringLiteral("gbym"));
}

void SlideShowPreviewTest::escapeEnds()
{
    // An automatic, repeating show would never end by itself, and its opening wipe may still be
    // running; Escape has to close it all the same.
    auto preview = Open(Settings(5, 1, 0x0B03));
    QVERIFY(preview);
    QTest::keyClick(preview.get(), Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
}

KV_TEST_MAIN(SlideShowPreviewTest, QApplication)
#include "SlideShowPreviewTest.moc"
