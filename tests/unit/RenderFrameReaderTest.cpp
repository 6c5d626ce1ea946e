/*
 * Puts streams together from a FrameHeader and a payload and feeds them to a RenderFrameReader:
 * Append takes bytes in, and Next hands out a complete frame, asks for more or declares the stream
 * broken. One test cuts a good stream into pieces of several lengths; another gives streams that
 * each break one rule about magic, kind, count or size. The last test needs no reader and checks
 * how FlattenOnWhite blends pixels.
 */
#include "TestEnvironment.h"
#include "conversion/OfficeKitSlides.h"
#include "conversion/RenderFrameReader.h"

#include <QCoreApplication>
#include <QTest>

#include <cstring>

using namespace RenderProtocol;

namespace {

// A claimed length of 0 or more replaces the real payload length in the header, so a row can
// announce a huge payload without building it. The header is copied out as it lies in memory, so
// the test and the reader must be built with the same layout.
QByteArray Frame(FrameKind kind, quint32 a, quint32 b, quint32 c, const QByteArray& payload, qint64 claimed = -1,
                 quint32 magic = kMagic)
{
    FrameHeader header;
    header.magic = magic;
    header.kind = kind;
    header.a = a;
    header.b = b;
    header.c = c;
    header.payloadBytes = claimed < 0 ? quint64(payload.size()) : quint64(claimed);
    return QByteArray(reinterpret_cast<const char*>(&header), sizeof header) + payload;
}

// The payload of an Opened frame. Its length has to match the page count in the header's field a.
QByteArray Entries(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const PageEntry entry{14400, 10800, 0, 0};
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    return bytes;
}

} // namespace

// What the render worker sends back is taken apart with every size checked: the worker reads
// untrusted decks, so its answers are untrusted too.
class RenderFrameReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framesArriveInAnyPieces();
    void brokenStreams_data();
    void brokenStreams();
    void premultipliedPixelsLandOnWhite();
};

void RenderFrameReaderTest::framesArriveInAnyPieces()
{
    // Two by three pixels at four bytes each, to match the 2 and 3 in the Page header below.
    const QByteArray pixels(2 * 3 * 4, char(0x7f));
    const QByteArray stream = Frame(FrameKind::Ready, kVersion, 0, 0, {}) + Frame(FrameKind::Opened, 2, kTwipsPerPoint, 0, Entries(2))
        + Frame(FrameKind::Page, 1, 2, 3, pixels) + Frame(FrameKind::Failed, quint32(Failure::PageFailed), 4, 0, {});
    for (int piece : {1, 7, 32, 33, int(stream.size())}) {
        RenderFrameReader reader;
        QList<FrameKind> kinds;
        RenderFrameReader::Frame frame;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.Append(stream.constData() + at, std::min<qsizetype>(piece, stream.size() - at));
            RenderFrameReader::Result result;
            // Drains the reader after each piece, because one piece may complete several frames:
            // with the whole stream in one piece all four come out here.
            while ((result = reader.Next(&frame)) == RenderFrameReader::Result::Frame) {
                kinds.append(frame.header.kind);
                if (frame.header.kind == FrameKind::Page)
                    QCOMPARE(frame.payload, pixels);
                if (frame.header.kind == FrameKind::Opened)
                    QCOMPARE(frame.payload.size(), 2 * qsizetype(sizeof(PageEntry)));
            }
            // Also holds after the last piece: an end that falls between two frames is no error.
            QCOMPARE(result, RenderFrameReader::Result::NeedMore);
        }
        QCOMPARE(kinds, (QList<FrameKind>{FrameKind::Ready, FrameKind::Opened, FrameKind::Page, FrameKind::Failed}));
    }
}

void RenderFrameReaderTest::brokenStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::newRow("another magic") << Frame(FrameKind::Ready, kVersion, 0, 0, {}, -1, 0x12345678);
    QTest::newRow("unknown kind") << Frame(FrameKind(77), 0, 0, 0, {});
    QTest::newRow("payload on a frame without one") << Frame(FrameKind::Closed, 0, 0, 0, QByteArray(8, 'x'));
    // The claim fits the count at 16 bytes a page, so the count alone breaks the rule. No payload
    // follows, so the reader must refuse on the header and not wait for the rest.
    QTest::newRow("more pages than allowed") << Frame(FrameKind::Opened, kMaxPages + 1, kTwipsPerPoint, 0, {}, qint64(kMaxPages + 1) * 16);
    QTest::newRow("sizes in no unit") << Frame(FrameKind::Opened, 2, 0, 0, Entries(2));
    QTest::newRow("page list shorter than its count") << Frame(FrameKind::Opened, 3, kTwipsPerPoint, 0, Entries(2));
    // Four by four pixels need 64 bytes, and 60 are sent.
    QTest::newRow("pixels fewer than the size") << Frame(FrameKind::Page, 0, 4, 4, QByteArray(60, 'x'));
    // Zero width makes the expected size 0, which the empty payload matches, so the width needs a
    // check of its own.
    QTest::newRow("page of no width") << Frame(FrameKind::Page, 0, 0, 4, {});
    QTest::newRow("page wider than allowed") << Frame(FrameKind::Page, 0, kMaxSide + 1, 1, {}, qint64(kMaxSide + 1) * 4);
    // A size that would wrap a 32-bit product: the claim must match the 64-bit one exactly.
    QTest::newRow("claimed size wraps") << Frame(FrameKind::Page, 0, 65536, 65536, {}, 0);
}

void RenderFrameReaderTest::brokenStreams()
{
    QFETCH(QByteArray, stream);
    RenderFrameReader reader;
    reader.Append(stream.constData(), stream.size());
    RenderFrameReader::Frame frame;
    QCOMPARE(reader.Next(&frame), RenderFrameReader::Result::Broken);
    // Broken for good: a valid frame after it is not taken.
    const QByteArray ready = Frame(FrameKind::Ready, kVersion, 0, 0, {});
    reader.Append(ready.constData(), ready.size());
    QCOMPARE(reader.Next(&frame), RenderFrameReader::Result::Broken);
}

void RenderFrameReaderTest::premultipliedPixelsLandOnWhite()
{
    // BGRA, premultiplied: opaque blue, half-covered black, uncovered.
    const uchar pixels[] = {255, 0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 0};
    // Premultiplied colour already contains its coverage, so white adds only 255 minus alpha to
    // each channel. The half-covered black becomes 0 + 127 and the uncovered pixel 0 + 255, while
    // the opaque one gains nothing. The blue pixel would come out red if the byte order were mixed
    // up.
    const QImage image = FlattenOnWhite(pixels, 3, 1);
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(1, 0), qRgb(127, 127, 127));
    QCOMPARE(image.pixel(2, 0), qRgb(255, 255, 255));
}

KV_TEST_MAIN(RenderFrameReaderTest, QCoreApplication)
#include "RenderFrameReaderTest.moc"
