/*
 * Tests the parts beneath the normaliser one by one: recognising and loading a file with CIkFile,
 * and the conversion, resize and turn functions that take a picture and return one. File tests
 * derive their input from one small PNG written in initTestCase, through ImageMagick and, for
 * Exif, exiftool. The picture tests work in memory and also check that the caller's picture is
 * left as it was and that a null picture stays null.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/CIkFile.h"
#include "imaging/ImageEffects.h"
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
    void effectsWorkOnValues();
    void nullPictureStaysNull();

private:
    // Converts q.png with the given arguments and returns the new file's path, or an empty string
    // on failure. A last argument ending in a colon is a format prefix for the output.
    QString Make(const QString& name, const QStringList& convertArgs);
    QTemporaryDir m_dir;
};

void ImageComponentsTest::initTestCase()
{
    QVERIFY(QuadrantPicture(64, 48).save(m_dir.filePath(QStringLiteral("q.png"))));
}

QString ImageComponentsTest::Make(const QString& name, const QStringList& convertArgs)
{
    QStringList args = convertArgs;
    QString target = m_dir.filePath(name);
    // The prefix goes to ImageMagick only, and the path returned is without it. "JPEG" after
    // -interlace has no colon and so stays an ordinary argument.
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
    // The three bitmap rows share an extension and differ only in the header version that the
    // prefix selects, so the type has to come from the file's contents.
    QTest::newRow("OS/2 bitmap") << s("a.bmp") << QStringList{s("BMP2:")} << 1;
    QTest::newRow("Windows 3 bitmap") << s("b.bmp") << QStringList{s("BMP3:")} << 2;
    QTest::newRow("version 5 bitmap") << s("c.bmp") << QStringList{s("BMP:")} << 3;
    QTest::newRow("baseline JPEG") << s("d.jpg") << QStringList() << 4;
    QTest::newRow("progressive JPEG") << s("e.jpg") << QStringList{s("-interlace"), s("JPEG")} << 5;
    // "EXIF" is no ImageMagick argument but a mark for the test, which makes a plain JPEG and then
    // adds a tag to it.
    QTest::newRow("JPEG with Exif") << s("f.jpg") << QStringList{s("EXIF")} << 23;
    QTest::newRow("PNG is another format") << s("g.png") << QStringList() << 99;
}

void ImageComponentsTest::fileTypes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, convertArgs);
    QFETCH(int, type);
    QString path;
    if (convertArgs == QStringList{QStringLiteral("EXIF")}) {
        path = Make(name, {});
        bool ok = false;
        // Writing any Exif tag gives the JPEG an Exif block; the camera make does so without
        // touching size or orientation.
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                             QStringLiteral("-Make=X"), path}, &ok);
        QVERIFY(ok);
    } else {
        path = Make(name, convertArgs);
    }
    QVERIFY(!path.isEmpty());
    CIkFile file;
    file.SetFilePath(path);
    QVERIFY(file.ReadHeader());
    QCOMPARE(file.FileType(), type);
    // The header's size must match q.png, 64 x 48, and so must the size of the loaded picture,
    // which is checked separately.
    QCOMPARE(file.ImageWidth(), 64);
    QCOMPARE(file.ImageHeight(), 48);
    QCOMPARE(file.LoadImage().size(), QSize(64, 48));
}

void ImageComponentsTest::convertTo24Bits_data()
{
    // The format travels as an int and is cast back in the test, which spares registering the enum
    // as a test data type.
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
    const QImage source = QuadrantPicture(32, 24).convertToFormat(QImage::Format(format));
    // Confirms that Qt really made the depth the row is about, so that the conversion has
    // something to do.
    QCOMPARE(source.depth(), bitsBefore);
    const QImage converted = ConvertTo24Bits(source);
    QCOMPARE(converted.depth(), 24);
    // Compared with the converted source and not with the original picture, because going to 1 bit
    // or a palette has already lost colours.
    QCOMPARE(MaxDifference(converted, source.convertToFormat(QImage::Format_RGB888)), 0);
    QCOMPARE(source.depth(), bitsBefore);   // the caller's picture is its own still
}

void ImageComponentsTest::effectsWorkOnValues()
{
    const QImage source = QuadrantPicture(64, 48);
    // Orientation 6 is a quarter turn clockwise, so the 32 x 24 picture comes out as 24 x 32.
    const QImage turned = TurnUpright(ResizeImage(source, 32, 24), 6);
    QCOMPARE(turned.size(), QSize(24, 32));
    // The letters go round the picture clockwise. A quarter turn brings the last one to the front,
    // rgyb to brgy, and the half turn of orientation 3 swaps the two pairs, giving ybrg.
    QCOMPARE(Corners(turned), QStringLiteral("brgy"));
    QCOMPARE(Corners(TurnUpright(source, 3)), QStringLiteral("ybrg"));
    // Mirroring may work in place: never in the pixels the caller still holds.
    QCOMPARE(source.size(), QSize(64, 48));
    QCOMPARE(Corners(source), QStringLiteral("rgyb"));
    // A failed resize keeps the picture, unnoticed, as does an orientation that is not a turn.
    QCOMPARE(ResizeImage(turned, 0, 10), turned);
    QCOMPARE(TurnUpright(turned, 1), turned);
    QCOMPARE(TurnUpright(turned, 9), turned);
}

void ImageComponentsTest::nullPictureStaysNull()
{
    // A picture that failed to decode never turns into one that seems to have worked; for
    // ConvertTo24Bits a null result is the failure that drops the picture.
    QVERIFY(ConvertTo24Bits(QImage()).isNull());
    QVERIFY(ResizeImage(QImage(), 32, 24).isNull());
    QVERIFY(TurnUpright(QImage(), 6).isNull());
    CIkFile file;
    // The bytes are a JPEG's start marker and the marker of a quantisation table, so the data
    // looks like a JPEG until it is parsed. The space after \xDB ends the escape; a hex digit
    // there would be read as part of it.
    file.SetFileData(QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8\xFF\xDB not a JPEG past its start"));
    QVERIFY(file.LoadImage().isNull());
    // A failed load must also name its reason, not just return a null picture.
    QVERIFY(file.LastFailure() != ImageFailure::Unknown);
}

KV_TEST_MAIN(ImageComponentsTest, QCoreApplication)
#include "ImageComponentsTest.moc"
