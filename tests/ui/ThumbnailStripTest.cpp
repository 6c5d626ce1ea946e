#include "TestEnvironment.h"
#include "ImageFixtures.h"
#include "document/Presentation.h"
#include "imaging/ThumbnailCacheFile.h"
#include "imaging/ThumbnailImage.h"
#include "session/StripPosition.h"
#include "ui/CIkThumb.h"
#include "ui/ThumbnailDelegate.h"
#include "ui/ThumbnailOperations.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A strip on screen, showing count images made for the test, with its list operations.
struct Strip {
    explicit Strip(int count, QSize size = QSize(320, 240))
        : ops(list, presentation, [this] { return folder.path(); })
    {
        ImageFixtures::FillPresentation(presentation, folder.path(), count, size);
        list.resize(610, 225);
        list.show();
    }

    QTemporaryDir folder;
    Presentation presentation;
    CIkThumb list;
    ThumbnailOperations ops;
};

class ThumbnailStripTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scrollsToShowTheSelected();
    void selection();
    void focusIsMarked_data();
    void focusIsMarked();
    void userSelectionReportsListEvent();
    void embeddedThumbnailPreferred();
    void unreadableFileKeepsItsPlace();
    void cacheFileReused();
    void refreshKeepsUnchangedThumbnails();
    void fiveHundredImages();
    void dozenOnScreen();
};

// The strip goes where the controller's strip says, to show the selected image.
void ThumbnailStripTest::scrollsToShowTheSelected()
{
    Strip strip(10);
    CIkThumb& list = strip.list;
    ThumbnailOperations& ops = strip.ops;
    ops.ReloadThumbnails(0);
    QCOMPARE(list.Count(), 10);
    QCOMPARE(ops.FirstVisibleThumbnail(), 0);
    ops.ScrollTo(FirstVisibleShowing(10, 5));
    QCOMPARE(ops.FirstVisibleThumbnail(), 5);
    ops.ScrollTo(FirstVisibleShowing(10, 1));
    QCOMPARE(ops.FirstVisibleThumbnail(), 0);
    ops.ScrollTo(FirstVisibleShowing(10, 9));
    QCOMPARE(ops.FirstVisibleThumbnail(), 7);

    // Fewer than three images: shown from the first thumbnail.
    Presentation two;
    ImageFixtures::FillPresentation(two, strip.folder.path(), 2);
    ThumbnailOperations twoOps(list, two, [&] { return strip.folder.path(); });
    twoOps.ReloadThumbnails(0);
    twoOps.ScrollTo(FirstVisibleShowing(2, 1));
    QCOMPARE(twoOps.FirstVisibleThumbnail(), 0);
}

void ThumbnailStripTest::focusIsMarked_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("not selected") << false;
    QTest::newRow("selected") << true;
}

// The keyboard's place in the strip shows plainly, selected or not.
void ThumbnailStripTest::focusIsMarked()
{
    QFETCH(bool, selected);
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("1")));
    ThumbnailDelegate delegate;
    const auto draw = [&](bool focused) {
        QImage image(ThumbnailDelegate::CellSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = QApplication::palette();
        option.fontMetrics = QFontMetrics(QApplication::font());
        option.state = QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        if (focused)
            option.state |= QStyle::State_HasFocus;
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
        painter.end();
        return image;
    };
    const QImage plain = draw(false);
    const QImage focused = draw(true);
    // A ring, not a tint: many pixels change, and some of them become dark.
    int changed = 0;
    int dark = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == focused.pixel(x, y))
                continue;
            ++changed;
            if (qGray(focused.pixel(x, y)) < qGray(plain.pixel(x, y)) - 60)
                ++dark;
        }
    }
    QVERIFY2(changed > 200 && dark > 100, qPrintable(QStringLiteral("%1 changed, %2 darker").arg(changed).arg(dark)));
}

void ThumbnailStripTest::selection()
{
    QTemporaryDir folder;
    Presentation presentation;
    ImageFixtures::FillPresentation(presentation, folder.path(), 6);
    CIkThumb list;
    ThumbnailOperations ops(list, presentation, [&] { return folder.path(); });
    ops.ReloadThumbnails(0);
    QCOMPARE(ops.FirstSelectedThumbnail(), -1);
    QVERIFY(ops.SelectThumbnail(4));
    QVERIFY(list.IsSelected(5));   // the fifth thumbnail, 1-based
    QCOMPARE(ops.FirstSelectedThumbnail(), 4);
    QVERIFY(!ops.SelectThumbnail(6));   // past the end: refused, selection unchanged
    QVERIFY(!ops.SelectThumbnail(-1));
    QCOMPARE(ops.FirstSelectedThumbnail(), 4);
    // A refresh with fewer images: a position past the new end cannot be selected.
    presentation.RemoveRange(4, 5);
    ops.RefreshThumbnails(ops.FirstVisibleThumbnail());
    QVERIFY(!ops.SelectThumbnail(4));
    QVERIFY(ops.SelectThumbnail(3));
    ops.ClearThumbnails();
    QCOMPARE(list.Count(), 0);
    Presentation none;
    ThumbnailOperations noneOps(list, none, [&] { return folder.path(); });
    QCOMPARE(noneOps.FirstSelectedThumbnail(), -1);
}

void ThumbnailStripTest::userSelectionReportsListEvent()
{
    Strip strip(4);
    CIkThumb& list = strip.list;
    ThumbnailOperations& ops = strip.ops;
    ops.ReloadThumbnails(0);
    QSignalSpy events(&list, &CIkThumb::ListEvent);

    ops.SelectThumbnail(0);   // the program's own selection is not the user's
    QCOMPARE(events.size(), 0);

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Right);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.last().at(0).toString(), QStringLiteral("img-002.jpg"));
    QCOMPARE(events.last().at(1).toString(), strip.folder.path());
    QCOMPARE(events.last().at(2).toInt(), 2);   // 1-based position
    QCOMPARE(events.last().at(3).toInt(), 4);
    QCOMPARE(ops.FirstSelectedThumbnail(), 1);

    // A click on the second thumbnail, then beside the last one: the selection stays.
    const QRect third = list.visualRect(list.model()->index(2, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(ops.FirstSelectedThumbnail(), 2);
    const QRect last = list.visualRect(list.model()->index(3, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(last.right() + 40, last.center().y()));
    QCOMPARE(ops.FirstSelectedThumbnail(), 2);
    for (const QList<QVariant>& event : events)
        QVERIFY(!event.at(0).toString().isNull());
}

void ThumbnailStripTest::embeddedThumbnailPreferred()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("exif.jpg"));
    QVERIFY(ImageFixtures::WriteFile(path, ImageFixtures::JpegWithThumbnail(QSize(1024, 768), Qt::blue, Qt::red)));
    const QImage thumbnail = MakeThumbnailImage(path, QSize(160, 120));
    QCOMPARE(thumbnail.size(), QSize(160, 120));
    const QColor centre = thumbnail.pixelColor(80, 60);
    QVERIFY2(centre.red() > 200 && centre.blue() < 60, qPrintable(centre.name()));
    // At a screen scale of 2 the 160 x 120 one would be blown up: the image itself is used.
    const QImage sharp = MakeThumbnailImage(path, QSize(320, 240));
    QCOMPARE(sharp.size(), QSize(320, 240));
    QVERIFY2(sharp.pixelColor(160, 120).blue() > 200, qPrintable(sharp.pixelColor(160, 120).name()));

    // Without one the image itself is shrunk, keeping its proportions.
    const QString plain = folder.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(ImageFixtures::WriteFile(plain, ImageFixtures::JpegBytes(QSize(768, 1024), Qt::blue)));
    const QImage shrunk = MakeThumbnailImage(plain, QSize(160, 120));
    QCOMPARE(shrunk.size(), QSize(90, 120));
    QVERIFY(shrunk.pixelColor(45, 60).blue() > 200);

    // A BMP goes through the same path.
    const QString bmp = folder.filePath(QStringLiteral("p.bmp"));
    QImage image(QSize(400, 100), QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 200, 0)});
    image.fill(0);
    QVERIFY(image.save(bmp, "BMP"));
    QCOMPARE(MakeThumbnailImage(bmp, QSize(160, 120)).size(), QSize(160, 40));
}

void ThumbnailStripTest::unreadableFileKeepsItsPlace()
{
    QTemporaryDir folder;
    Presentation presentation;
    ImageFixtures::FillPresentation(presentation, folder.path(), 3);
    QFile::remove(folder.filePath(QStringLiteral("img-002.jpg")));
    ImageFixtures::WriteFile(folder.filePath(QStringLiteral("img-003.jpg")), QByteArray("not a picture"));
    CIkThumb list;
    QSignalSpy ready(&list, &CIkThumb::ThumbnailsReady);
    ThumbnailOperations ops(list, presentation, [&] { return folder.path(); });
    ops.ReloadThumbnails(0);
    QVERIFY(ready.wait(5000));
    QCOMPARE(list.Count(), 3);
    QVERIFY(ops.SelectThumbnail(2));
}

void ThumbnailStripTest::cacheFileReused()
{
    QTemporaryDir folder;
    Presentation presentation;
    ImageFixtures::FillPresentation(presentation, folder.path(), 5);
    const QString cache = folder.filePath(QStringLiteral("thumbnail.dat"));
    {
        CIkThumb list;
        QSignalSpy ready(&list, &CIkThumb::ThumbnailsReady);
        ThumbnailOperations ops(list, presentation, [&] { return folder.path(); });
        ops.ReloadThumbnails(0);
        QCOMPARE(list.CacheFile(), cache);
        QVERIFY(ready.wait(5000));
    }
    QFile file(cache);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<CachedThumbnail> entries;
    QVERIFY(ParseThumbnailCache(file.readAll(), &entries));
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries.first().name, QStringLiteral("img-001.jpg"));

    // A new list takes the thumbnails from the cache, not from the files: an image whose file
    // changed since is made again from the file.
    ImageFixtures::WriteFile(folder.filePath(QStringLiteral("img-002.jpg")),
                          ImageFixtures::JpegBytes(QSize(320, 240), Qt::black));
    CIkThumb list;
    QSignalSpy ready(&list, &CIkThumb::ThumbnailsReady);
    ThumbnailOperations ops(list, presentation, [&] { return folder.path(); });
    ops.ReloadThumbnails(0);
    QVERIFY(ready.wait(5000));
    const QPixmap second = list.model()->index(1, 0).data(Qt::DecorationRole).value<QPixmap>();
    QVERIFY(!second.isNull());
    QVERIFY(second.toImage().pixelColor(80, 60).lightness() < 30);

    // A damaged cache file is ignored.
    ImageFixtures::WriteFile(cache, QByteArray("KVTC\x01\x00\xff\xff\xff\xff", 10));
    CIkThumb again;
    QSignalSpy readyAgain(&again, &CIkThumb::ThumbnailsReady);
    ThumbnailOperations againOps(again, presentation, [&] { return folder.path(); });
    againOps.ReloadThumbnails(0);
    QVERIFY(readyAgain.wait(5000));
    QVERIFY(!again.model()->index(4, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
}

void ThumbnailStripTest::refreshKeepsUnchangedThumbnails()
{
    QTemporaryDir folder;
    Presentation presentation;
    ImageFixtures::FillPresentation(presentation, folder.path(), 4);
    CIkThumb list;
    QSignalSpy ready(&list, &CIkThumb::ThumbnailsReady);
    ThumbnailOperations ops(list, presentation, [&] { return folder.path(); });
    ops.ReloadThumbnails(0);
    QVERIFY(ready.wait(5000));
    presentation.Move(0, 3);
    ops.RefreshThumbnails(0);
    // Nothing to make: every thumbnail is there at once, in the new order.
    QVERIFY(!list.IsLoading());
    QCOMPARE(list.model()->index(3, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("img-001.jpg"));
    QVERIFY(!list.model()->index(3, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
}

void ThumbnailStripTest::fiveHundredImages()
{
    // The most a presentation holds; how long this takes is measured in bench/, not here.
    Strip strip(500, QSize(1024, 768));
    ThumbnailOperations& ops = strip.ops;
    QSignalSpy ready(&strip.list, &CIkThumb::ThumbnailsReady);
    ops.ReloadThumbnails(0);
    ops.ScrollTo(FirstVisibleShowing(500, 499));
    ops.SelectThumbnail(499);
    QCOMPARE(ops.FirstVisibleThumbnail(), 497);
    QVERIFY(ready.wait(120000));
    QCOMPARE(strip.list.Count(), 500);
    QVERIFY(!strip.list.IsLoading());
    for (int row : {0, 250, 499})
        QVERIFY(!strip.list.model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    QCOMPARE(ops.FirstSelectedThumbnail(), 499);
}

void ThumbnailStripTest::dozenOnScreen()
{
    // What the user sees of twelve photos: the first thumbnails drawn in their own colours, the
    // selected one marked. The picture is left in the test folder as thumbnail-strip.png.
    Strip strip(12, QSize(1024, 768));
    CIkThumb& list = strip.list;
    ThumbnailOperations& ops = strip.ops;
    QSignalSpy ready(&strip.list, &CIkThumb::ThumbnailsReady);
    ops.ReloadThumbnails(0);
    QVERIFY(ready.wait(10000));
    ops.SelectThumbnail(1);
    const QImage shot = list.viewport()->grab().toImage();
    list.grab().save(TestBinaryDir() + QStringLiteral("/thumbnail-strip.png"));

    // The fixture paints image i in the hue (i * 37) % 360 with a white label in its middle;
    // count the pixels of that colour in each visible cell.
    for (int row : {0, 1, 2}) {
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        QVERIFY(shot.rect().contains(cell));
        const QColor expected = QColor::fromHsv(((row + 1) * 37) % 360, 160, 200);
        const QImage picture = shot.copy(cell);
        int matching = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - expected.red()) < 24 && std::abs(c.green() - expected.green()) < 24
                    && std::abs(c.blue() - expected.blue()) < 24)
                    ++matching;
            }
        }
        // A thumbnail of 160 x 120 shows thousands of pixels of its colour; a missing one none.
        QVERIFY2(matching > 5000, qPrintable(QStringLiteral("row %1: %2 pixels").arg(row).arg(matching)));
    }
    // The selection is drawn: the selected cell looks different once it is no longer selected.
    const QRect second = list.visualRect(list.model()->index(1, 0));
    ops.SelectThumbnail(0);
    QVERIFY(list.viewport()->grab().toImage().copy(second) != shot.copy(second));
}

KV_TEST_MAIN(ThumbnailStripTest, QApplication)
#include "ThumbnailStripTest.moc"
