/*
 * Checks that pictures hold twice as many pixels each way as their logical size and carry the
 * ratio 2 that tells Qt so. The entry function sets the scale, and the first test confirms it,
 * since the numbers of the other two mean nothing without it.
 */
#include "TestEnvironment.h"
#include "ImageFixtures.h"
#include "session/Session.h"
#include "document/Presentation.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailOperations.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The window on a screen scaled by 2, as on a high-density display: what it draws is drawn at the
// screen's pixels, not enlarged from half as many.
class ScaledScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void screenIsScaled();
    void thumbnailsAtScreenPixels();
    void windowPicturesAtScreenPixels();
};

void ScaledScreenTest::screenIsScaled()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void ScaledScreenTest::thumbnailsAtScreenPixels()
{
    QTemporaryDir folder;
    Presentation presentation;
    ImageFixtures::FillPresentation(presentation, folder.path(), 3, QSize(1024, 768));
    CIkThumb list;
    ThumbnailOperations ops(list, presentation, [&folder] { return folder.path(); });
    list.resize(610, 225);
    list.show();
    // Made before the reload starts. wait() sees only signals that come while it runs, so the
    // thumbnails must arrive through the event loop.
    QSignalSpy ready(&list, &CIkThumb::ThumbnailsReady);
    ops.ReloadThumbnails(0);
    QVERIFY(ready.wait(10000));
    for (int row = 0; row < 3; ++row) {
        const QPixmap pixmap = list.model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
        // 320 x 240 pixels at ratio 2 cover 160 x 120 logical units, the same 4:3 shape as the
        // 1024 x 768 slides.
        QCOMPARE(pixmap.size(), QSize(320, 240));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(160, 120));
    }
}

void ScaledScreenTest::windowPicturesAtScreenPixels()
{
    Session session;
    MainDialog window(session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPixmap picture = window.EmptyPicture()->pixmap();
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    QCOMPARE(picture.size(), window.EmptyPicture()->size() * 2);
    for (int command : {int(CommandId::Clear), int(CommandId::Convert)}) {
        // QIcon does not enlarge a picture that is too small, so 48 x 48 comes back only if the
        // icon has that many pixels.
        const QPixmap icon = window.ToolbarAction(command)->icon().pixmap(QSize(24, 24), 2.0);
        QCOMPARE(icon.size(), QSize(48, 48));
    }
    QCOMPARE(window.grab().devicePixelRatio(), 2.0);
}

KV_TEST_ENTRY(ScaledScreenTest)
{
    TestEnvironment environment;
    // Must come before QApplication is constructed, which is when Qt reads it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScaledScreenTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ScaledScreenTest.moc"
