/*
 * Checks the guard at three levels: WithoutSvgLinks on the text of one picture,
 * DeckWithoutSvgLinks on a whole deck in memory, and CopyDeckWithoutSvgLinks from file to file.
 * One linking picture serves all three, and the deck tests wrap it in a ZIP package, plain or
 * gzipped, or as Base64 in a flat XML file. The cleaned decks are then read back to see that the
 * link is gone. Only the copying test writes to disk, in a temporary directory.
 */
#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "conversion/SvgLinkGuard.h"
#include "conversion/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

// Packs data the way an .svgz picture holds it. One deflate call is enough because the buffer is
// sized for the worst case beforehand.
QByteArray Gzip(const QByteArray& data)
{
    z_stream stream{};
    // 16 added to the window bits makes zlib write a gzip header and trailer in place of its own.
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound goes by the stream's settings, so it has to come after deflateInit2.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer is longer than the result and was never initialised; only the first total_out
    // bytes hold data.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The tests search for the word "private" in this path to tell whether the link survived, so it
// must stay in the address and appear nowhere else in the picture.
const QByteArray kLinking = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                            "<image xlink:href=\"file:///home/user/private.jpg\"/></svg>";

} // namespace

// Links inside a deck's SVG pictures are made inert before the office reads the deck.
class SvgLinkGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest finds the rows of a test by its name with _data added, so the two must be renamed
    // together.
    void linksInsideAPicture_data();
    void linksInsideAPicture();
    void picturesInsideAPackage_data();
    void picturesInsideAPackage();
    void picturesInsideAFlatFile();
    void copiesOnlyWhatItCouldLookAt_data();
    void copiesOnlyWhatItCouldLookAt();
};

void SvgLinkGuardTest::linksInsideAPicture_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("a file of this computer") << kLinking
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                      "<image xlink:href=\"#\"/></svg>");
    // Only the value between the quotes is replaced; the spacing and the kind of quote stay as
    // written.
    QTest::newRow("plain href, a web address, spaces, single quotes")
        << QByteArray("<svg><image href = 'http://example.org/seen.png' /></svg>")
        << QByteArray("<svg><image href = '#' /></svg>");
    QTest::newRow("another picture's part") << QByteArray("<svg><use xlink:href=\"other.svg#part\"/></svg>")
                                            << QByteArray("<svg><use xlink:href=\"#\"/></svg>");
    QTest::newRow("an entity in hiding") << QByteArray("<svg><image xlink:href=\"&#102;ile:///etc/x.png\"/></svg>")
                                         << QByteArray("<svg><image xlink:href=\"#\"/></svg>");
    // The value of entity f contains "]>" inside quotes. The declaration must not be taken to end
    // there, or its tail would be left in the picture. One space takes the place of the whole
    // declaration.
    QTest::newRow("external entities") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e SYSTEM "
                                                     "\"file:///etc/passwd\"> <!ENTITY f \"]>\">]><svg><text>&e;</text></svg>")
                                       << QByteArray("<?xml version=\"1.0\"?> <svg><text>&e;</text></svg>");
    // With the inner declaration simply cut out, "<!DOC" and "TYPE" would join into a new
    // <!DOCTYPE; the space left in its place keeps them apart.
    QTest::newRow("a declaration hiding in one") << QByteArray("<!DOC<!DOCTYPE a>TYPE svg [<!ENTITY e SYSTEM \"x\">]><svg/>")
                                                 << QByteArray("<!DOC TYPE svg [<!ENTITY e SYSTEM \"x\">]><svg/>");
    // Without a closing bracket, everything from the declaration to the end of the data goes.
    QTest::newRow("a declaration never closed") << QByteArray("<svg/><!DOCTYPE svg [ <!ENTITY e SYSTEM \"x\">")
                                                << QByteArray("<svg/>");
    // The only row that expects no change; the blank before "data:" must not make the link look
    // foreign.
    QTest::newRow("own parts and data stay")
        << QByteArray("<svg><use xlink:href=\"#a\"/><image href=\" data:image/png;base64,AAAA\"/></svg>")
        << QByteArray("<svg><use xlink:href=\"#a\"/><image href=\" data:image/png;base64,AAAA\"/></svg>");
}

void SvgLinkGuardTest::linksInsideAPicture()
{
    QFETCH(QByteArray, svg);
    QFETCH(QByteArray, expected);
    bool changed = false;
    QCOMPARE(WithoutSvgLinks(svg, &changed), expected);
    // The flag has to agree with the bytes: set when something was replaced, clear when the
    // picture came back the same.
    QCOMPARE(changed, svg != expected);
}

void SvgLinkGuardTest::picturesInsideAPackage_data()
{
    QTest::addColumn<QByteArray>("after");   // bytes behind the package's end record
    QTest::newRow("as written") << QByteArray();
    // The office reads a package with bytes after its end; the guard must see it too.
    QTest::newRow("bytes after its end") << QByteArray("\n");
    // Pushes the end record far from the end of the data, where a look at the last few bytes would
    // miss it.
    QTest::newRow("a block of padding") << QByteArray(700, '\0');
}

// The suffix .SVGZ in capitals must be recognised too. That picture is searched without unpacking
// it here, so the cleaned package has to hold it as plain SVG text under its old name.
void SvgLinkGuardTest::picturesInsideAPackage()
{
    QFETCH(QByteArray, after);
    const QByteArray png = TestDecks::PicturePng();
    const QByteArray deck = TestDecks::StoredZip({{"[Content_Types].xml", "<Types/>"},
                                                  {"ppt/media/image1.png", png},
                                                  {"ppt/media/image2.svg", kLinking},
                                                  {"ppt/media/image3.SVGZ", Gzip(kLinking)},
                                                  {"ppt/media/image4.svgz", "not gzip at all"}})
        + after;
    const std::optional<QByteArray> safe = DeckWithoutSvgLinks(deck);
    QVERIFY(safe.has_value());
    const std::optional<ZipArchive> package = ZipArchive::Parse(*safe);
    QVERIFY(package.has_value());
    // The other parts of a deck refer to pictures by name, so no entry may be dropped, added or
    // renamed.
    QCOMPARE(package->Names(), ZipArchive::Parse(deck)->Names());
    QCOMPARE(package->Read(QStringLiteral("ppt/media/image1.png"), 1 << 20).value_or(QByteArray()), png);
    for (const QString& name : {QStringLiteral("ppt/media/image2.svg"), QStringLiteral("ppt/media/image3.SVGZ")}) {
        const QByteArray picture = package->Read(name, 1 << 20).value_or(QByteArray());
        QVERIFY2(picture.contains("xlink:href=\"#\"") && !picture.contains("private"), qPrintable(name));
    }
    // What cannot be looked at is not handed on.
    QCOMPARE(package->Read(QStringLiteral("ppt/media/image4.svgz"), 1 << 20).value_or(QByteArray()),
             QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    // A package whose pictures link nothing stays as it is.
    QVERIFY(!DeckWithoutSvgLinks(TestDecks::StoredZip({{"ppt/media/image1.svg", "<svg><rect/></svg>"}})));
    // Neither a package nor a flat file: an empty result, as for a package with nothing to
    // replace.
    QVERIFY(!DeckWithoutSvgLinks(QByteArray("\xD0\xCF\x11\xE0 an older deck")));
}

// The first picture has line breaks around its Base64, the second has none and is a PNG, whose
// text must come through unchanged.
void SvgLinkGuardTest::picturesInsideAFlatFile()
{
    const QByteArray flat = "<?xml version=\"1.0\"?><office:document><draw:image><office:binary-data>\n"
        + kLinking.toBase64() + "\n</office:binary-data></draw:image><draw:image><office:binary-data>"
        + TestDecks::PicturePng().toBase64() + "</office:binary-data></draw:image></office:document>";
    const std::optional<QByteArray> safe = DeckWithoutSvgLinks(flat);
    QVERIFY(safe.has_value());
    // 20 is the length of "<office:binary-data>", so start is the first character after the first
    // opening tag.
    const qsizetype start = safe->indexOf("<office:binary-data>") + 20;
    const QByteArray picture
        = QByteArray::fromBase64(safe->mid(start, safe->indexOf("</office:binary-data>") - start));
    QVERIFY(picture.contains("xlink:href=\"#\""));
    QVERIFY(safe->contains(TestDecks::PicturePng().toBase64()));
}

void SvgLinkGuardTest::copiesOnlyWhatItCouldLookAt_data()
{
    QTest::addColumn<QByteArray>("deck");
    QTest::addColumn<bool>("copied");
    // A ZIP end record without a comment is 22 bytes long, so chopping 22 bytes leaves the entries
    // in place but nothing that says where their directory is.
    const QByteArray package = TestDecks::StoredZip({{"[Content_Types].xml", "<Types/>"}, {"ppt/media/image1.svg", kLinking}});
    QTest::newRow("a package") << package << true;
    // Whatever the office would make of it, it is not handed on.
    QTest::newRow("a package without its end record") << package.chopped(22) << false;
    QTest::newRow("an older deck") << QByteArray("\xD0\xCF\x11\xE0 an older deck") << true;
}

void SvgLinkGuardTest::copiesOnlyWhatItCouldLookAt()
{
    QFETCH(QByteArray, deck);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("talk.pptx"));
    const QString target = dir.filePath(QStringLiteral("input.pptx"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(deck) == deck.size());
    // Closing flushes the deck to disk before the copy reads it.
    file.close();
    // Starts at -1 so that the 0 expected after a refusal can only come from the call itself.
    int error = -1;
    QCOMPARE(CopyDeckWithoutSvgLinks(source, target, &error), copied);
    // A refused deck must not leave a target file behind, not even a partial one.
    QCOMPARE(QFileInfo::exists(target), copied);
    // Only a package, known by its leading "PK", is opened again to look for the link; for the
    // older deck it is enough that the copy exists.
    if (!copied)
        QCOMPARE(error, 0);
    else if (deck.startsWith("PK"))
        QVERIFY(!ZipArchive::Parse(ReadBytes(target))->Read(QStringLiteral("ppt/media/image1.svg"), 1 << 20)->contains("private"));
}

KV_TEST_MAIN(SvgLinkGuardTest, QCoreApplication)
#include "SvgLinkGuardTest.moc"
