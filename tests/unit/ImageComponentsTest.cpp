/*
 * Takes ImageComponents through its uses: reading files made by ImageMagick, converting a held
 * image to 24 bits, resizing, turning and releasing. Images live in the process-wide ImageRegistry
 * and are passed about as handles, so the tests note its count first and compare it afterwards to
 * find leaks and double releases. initTestCase saves the 64 x 48 picture q.png from which Make
 * derives each test file.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/ImageComponents.h"
#include "imaging/ImageRegistry.h"
#include "imaging/JpegEncoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace ImageTestTools;

class ImageComponentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fileTypes_data();
    void fileTypes();
    void convertTo24Bits_data();
    void convertTo24Bits();
    void handlesAreFreedOnce();

private:
    QString Make(const QString& name, const QStringList& convertArgs);
    QTemporaryDir m_dir;
};

void ImageComponentsTest::initTestCase()
{
    QVERIFY(QuadrantPicture(64, 48).save(m_dir.filePath(QStringLiteral("q.png"))));
}

// Returns the plain path, without a coder prefix, or an empty string when the tool fails.
QString ImageComponentsTest::Make(const QString& name, const QStringList& convertArgs)
{
    QStringList args = convertArgs;
    QString target = m_dir.filePath(name);
    // A last argument ending in a colon names the output's coder and is joined to the path: BMP2:
    // gives BMP2:/folder/a.bmp.
    if (!args.isEmpty() && args.last().endsWith(u':'))
        target = args.takeLast() + target;
    bool ok = false;
    RunTool(QStringLiteral("convert"), QStringList{m_dir.filePath(QStringLiteral("q.png"))} + args + QStringList{target}, &ok);
    return ok ? m_dir.filePath(name) : QString();
}

void ImageComponentsTest::fileTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("convertArgs");
    QTest::addColumn<int>("type");
    const auto s = [](const char* a) { return QString::fromLatin1(a); };
    QTest::newRow("OS/2 bitmap") << s("a.bmp") << QStringList{s("BMP2:")} << 1;
    QTest::newRow("Windows 3 bitmap") << s("b.bmp") << QStringList{s("BMP3:")} << 2;
    QTest::newRow("version 5 bitmap") << s("c.bmp") << QStringList{s("BMP:")} << 3;
    QTest::newRow("baseline JPEG") << s("d.jpg") << QStringList() << 4;
    QTest::newRow("progressive JPEG") << s("e.jpg") << QStringList{s("-interlace"), s("JPEG")} << 5;
    QTest::newRow("JPEG with Exif") << s("f.jpg") << QStringList{s("EXIF")} << 23;
    QTest::newRow("PNG is another format") << s("g.png") << QStringList() << 99;
}

void ImageComponentsTest::fileTypes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, convertArgs);
    QFETCH(int, type);
    QString path;
    // EXIF is no argument for convert but a mark for this branch: a plain JPEG is made first, and
    // exiftool then gives it an Exif block by writing one tag.
    if (convertArgs == QStringList{QStringLiteral("EXIF")}) {
        path = Make(name, {});
        bool ok = false;
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                             QStringLiteral("-Make=X"), path}, &ok);
        QVERIFY(ok);
    } else {
        path = Make(name, convertArgs);
    }
    QVERIFY(!path.isEmpty());
    ImageComponents c;
    c.File().SetFilePath(path);
    // The header alone must yield type and size; the pixels are loaded only further down.
    QVERIFY(c.File().ReadHeader());
    QCOMPARE(c.File().FileType(), type);
    QCOMPARE(c.File().ImageWidth(), 64);
    QCOMPARE(c.File().ImageHeight(), 48);
    QVERIFY(c.File().LoadImage(0));
    QVERIFY(c.File().ImageHandle() != 0);
}

void ImageComponentsTest::convertTo24Bits_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("bitsBefore");
    QTest::newRow("1 bit") << int(QImage::Format_Mono) << 1;
    QTest::newRow("palette") << int(QImage::Format_Indexed8) << 8;
    QTest::newRow("grey") << int(QImage::Format_Grayscale8) << 8;
    QTest::newRow("32 bit") << int(QImage::Format_RGB32) << 32;
    QTest::newRow("already 24 bit") << int(QImage::Format_RGB888) << 24;
}

void ImageComponentsTest::convertTo24Bits()
{
    QFETCH(int, format);
    QFETCH(int, bitsBefore);
    // Taken before the block, so that images still held by other tests do not matter.
    const int held = ImageRegistry::Instance().Count();
    {
        ImageComponents c;
        const QImage source = QuadrantPicture(32, 24).convertToFormat(QImage::Format(format));
        c.File().SetImageHandle(qint32(ImageRegistry::Instance().Add(source)));
        c.Common().SetTargetImage(c.File().ImageHandle());
        c.Common().ReadImageInfo();
        QCOMPARE(int(c.Common().BitCount()), bitsBefore);
        QVERIFY(c.ConvertTo24Bits());
        // SetTargetImage is not called again: the conversion itself must leave Common looking at
        // the converted image for this count to read 24.
        c.Common().ReadImageInfo();
        QCOMPARE(int(c.Common().BitCount()), 24);
        QCOMPARE(ImageRegistry::Instance().Count(), held + 1);   // the old one was released
        const QImage converted = ImageRegistry::Instance().Image(quint32(c.File().ImageHandle()));
        // Compared with the reduced source, not the original picture, because going to 1 bit or a
        // palette may already have changed colours.
        QCOMPARE(MaxDifference(converted, source.convertToFormat(QImage::Format_RGB888)), 0);
    }
    // Leaving the block destroyed c, which must release the image it held.
    QCOMPARE(ImageRegistry::Instance().Count(), held);
}

void ImageComponentsTest::handlesAreFreedOnce()
{
    const int held = ImageRegistry::Instance().Count();
    CIkCommon common;
    const quint32 handle = ImageRegistry::Instance().Add(QuadrantPicture(8, 8));
    common.SetTargetImage(qint32(handle));
    QVERIFY(common.ReleaseImage());
    QVERIFY(!common.ReleaseImage());   // a second release is noticed, not done
    // This image's handle is not kept, so it stays registered and the counts below are one above
    // held.
    QVERIFY(ImageRegistry::Instance().Add(QuadrantPicture(8, 8)) != handle);   // never reused
    QCOMPARE(ImageRegistry::Instance().Count(), held + 1);
    {
        ImageComponents c;
        c.File().SetImageHandle(qint32(ImageRegistry::Instance().Add(QuadrantPicture(64, 48))));
        c.ResizeImage(32, 24);
        // 64 x 48 became 32 x 24, and orientation 6 is a quarter turn, so 24 x 32 comes out. The
        // corners move on one place, from rgyb to brgy.
        c.TurnUpright(6);
        const QImage turned = ImageRegistry::Instance().Image(quint32(c.File().ImageHandle()));
        QCOMPARE(turned.size(), QSize(24, 32));
        QCOMPARE(Corners(turned), QStringLiteral("brgy"));
        c.ResizeImage(0, 10);   // a failed resize keeps the image, unnoticed as before
        QCOMPARE(ImageRegistry::Instance().Image(quint32(c.File().ImageHandle())).size(), QSize(24, 32));
    }
    // Only the image added above is left; those of the resize and the turn went with c.
    QCOMPARE(ImageRegistry::Instance().Count(), held + 1);
}

KV_TEST_MAIN(ImageComponentsTest, QCoreApplication)
#include "ImageComponentsTest.moc"
