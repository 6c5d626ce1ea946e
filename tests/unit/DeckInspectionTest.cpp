#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "conversion/CompoundFile.h"
#include "conversion/DeckInspection.h"
#include "conversion/SlideVisibility.h"
#include "conversion/ZipArchive.h"

#include <QFile>
#include <QTest>

namespace {

QString Deck(const QString& name)
{
    return FixturePath(QStringLiteral("decks/") + name);
}

} // namespace

class DeckInspectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decks_data();
    void decks();
    void damagedDecksTellNothing_data();
    void damagedDecksTellNothing();
    void loopingSectorChain();
    void oversizedZipMemberIsNotInflated();
    void slideListsAreReadAsXml_data();
    void slideListsAreReadAsXml();
    void hiddenSlides_data();
    void hiddenSlides();
    void relationshipTargets_data();
    void relationshipTargets();
    void otherOfficeDocuments_data();
    void otherOfficeDocuments();
};

// A protected deck is expected with -1 slides rather than 0, since its slide list cannot be read
// without the password.
void DeckInspectionTest::decks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("protectedDeck");
    QTest::addColumn<int>("slides");

    QTest::newRow("ppt without slides") << "poi__empty.ppt" << false << 0;
    QTest::newRow("ppt with slides") << "poi__45537_Header.ppt" << false << 1;
    // Its edit chain is damaged; the slide list is still there.
    QTest::newRow("ppt with a damaged edit") << "poi__57272_corrupted_usereditatom.ppt" << false << 6;
    QTest::newRow("ppt with a password") << "poi__Password_Protected-hello.ppt" << true << -1;
    QTest::newRow("ppt encrypted, default password") << "poi__Password_Protected-np-hello.ppt" << true << -1;
    QTest::newRow("pptx without slides") << "px__test__no-slides.pptx" << false << 0;
    QTest::newRow("pptx with slides") << "poi__61515.pptx" << false << 1;
    // Despite its extension this fixture is a compound file, not a zip: loopingSectorChain parses
    // it as one. The kind of container cannot be taken from the file name.
    QTest::newRow("pptx with a password") << "password.pptx" << true << -1;
    QTest::newRow("odp with slides") << "three-slides.odp" << false << 3;
    QTest::newRow("odp without slides") << "no-slides.odp" << false << 0;
    QTest::newRow("odp with a password") << "password.odp" << true << -1;
}

// Both entry points must agree on each row, so a change to how files are opened cannot drift from
// the handling of bytes in memory.
void DeckInspectionTest::decks()
{
    QFETCH(QString, file);
    QFETCH(bool, protectedDeck);
    QFETCH(int, slides);
    const DeckFacts facts = InspectDeckFile(Deck(file));
    QCOMPARE(facts.passwordProtected, protectedDeck);
    QCOMPARE(facts.slideCount, slides);
    // The same from bytes in memory.
    const DeckFacts fromBytes = InspectDeck(ReadBytes(Deck(file)));
    QCOMPARE(fromBytes.passwordProtected, protectedDeck);
    QCOMPARE(fromBytes.slideCount, slides);
}

void DeckInspectionTest::damagedDecksTellNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cut");   // bytes kept from the start; -1 keeps all and flips bytes

    // Cut short, a deck must not be taken for one without slides: the office gets to try.
    QTest::newRow("ppt cut in its directory") << "poi__45537_Header.ppt" << 700;
    QTest::newRow("ppt cut in half") << "poi__45537_Header.ppt" << 6000;
    // A zip keeps its central directory at the end, so the first 20000 bytes may hold member data
    // but lack the index needed to find it.
    QTest::newRow("pptx cut before its directory") << "poi__61515.pptx" << 20000;
    QTest::newRow("odp cut") << "three-slides.odp" << 400;
    QTest::newRow("not a deck") << "SOURCES.txt" << -1;
    QTest::newRow("nothing") << "missing.ppt" << -1;
}

// Damage must lead to "unknown" on both counts that matter: neither a slide count of 0 nor a claim
// that a password is needed.
void DeckInspectionTest::damagedDecksTellNothing()
{
    QFETCH(QString, file);
    QFETCH(int, cut);
    QByteArray bytes = ReadBytes(Deck(file));
    // A cut of 0 or more shortens the bytes; with -1 they go in whole, just as they were read.
    if (cut >= 0)
        bytes.truncate(cut);
    const DeckFacts facts = InspectDeck(bytes);
    QCOMPARE(facts.slideCount, -1);
    QVERIFY(!facts.passwordProtected);
    // InspectDeckFile reads the fixture from disk and would not see a shortened copy, so only rows
    // that leave the bytes alone can be repeated by path.
    if (cut < 0)
        QCOMPARE(InspectDeckFile(Deck(file)).slideCount, -1);
}

void DeckInspectionTest::loopingSectorChain()
{
    // The directory's sector points to itself in the allocation table: reading stops.
    QByteArray bytes = ReadBytes(Deck(QStringLiteral("password.pptx")));
    // Parsing the untouched bytes first shows that the failure further down comes from the changed
    // table entry and not from the fixture.
    QVERIFY(CompoundFile::Parse(bytes).has_value());
    // The header takes 512 bytes and each table entry 4, so the entry of sector 1 starts at 512 +
    // 4 = 516. This relies on the fixture's layout, with the allocation table right behind the
    // header and the directory in sector 1; a replaced password.pptx may need another offset.
    const qsizetype fatEntryOfDirectory = 512 + 4 * 1;
    bytes[fatEntryOfDirectory] = 1;
    // Entries are 32-bit little-endian. With the low byte 1 and the other three cleared, entry 1
    // reads as 1, its own sector number; a leftover high byte would point elsewhere instead of
    // forming the loop.
    bytes[fatEntryOfDirectory + 1] = bytes[fatEntryOfDirectory + 2] = bytes[fatEntryOfDirectory + 3] = 0;
    QVERIFY(!CompoundFile::Parse(bytes).has_value());
}

void DeckInspectionTest::oversizedZipMemberIsNotInflated()
{
    const QByteArray bytes = ReadBytes(Deck(QStringLiteral("three-slides.odp")));
    const std::optional<ZipArchive> package = ZipArchive::Parse(bytes);
    QVERIFY(package.has_value());
    QVERIFY(package->Names().contains(QStringLiteral("content.xml")));
    // The second argument is the largest size accepted, here 1 << 20 = 1048576 bytes, which the
    // member fits.
    const std::optional<QByteArray> content = package->Read(QStringLiteral("content.xml"), 1 << 20);
    QVERIFY(content.has_value());
    QVERIFY(content->contains("<office:presentation"));
    // With a limit of 100 the same member yields no value at all, rather than its first 100 bytes.
    QVERIFY(!package->Read(QStringLiteral("content.xml"), 100).has_value());
}

void DeckInspectionTest::slideListsAreReadAsXml_data()
{
    QTest::addColumn<bool>("pptx");   // else an .odp's content
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("slides");

    // The root element is left open, so each row that uses this prefix has to close it itself; the
    // row that is cut short leaves it open on purpose.
    const QByteArray p = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                         "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\">";
    QTest::newRow("pptx, two slides") << true << p + "<p:sldIdLst><p:sldId id=\"256\"/><p:sldId id=\"257\"/></p:sldIdLst></p:presentation>" << 2;
    QTest::newRow("pptx, tags across lines") << true
        << p + "<p:sldIdLst\n><p:sldId\nid=\"256\"/><p:sldId\tid=\"257\"\n/></p:sldIdLst\n></p:presentation>" << 2;
    // Elements are matched by namespace, not by the prefix p. The explicit QByteArray is needed
    // because a bare literal streamed into a row is stored as a QString, which does not fit the
    // column's type.
    QTest::newRow("pptx, another prefix") << true
        << QByteArray("<x:presentation xmlns:x=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                      "<x:sldIdLst><x:sldId id=\"256\"/></x:sldIdLst></x:presentation>") << 1;
    // The p14 elements share their local names with the real list but belong to another namespace.
    // Counting by local name alone would give 2 here instead of 1.
    QTest::newRow("pptx, sections name the slides again") << true
        << p + "<p:sldIdLst><p:sldId id=\"256\"/></p:sldIdLst><p:extLst><p:ext><p14:sectionLst><p14:section>"
               "<p14:sldIdLst><p14:sldId id=\"256\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst>"
               "</p:presentation>" << 1;
    QTest::newRow("pptx, a comment is no slide") << true
        << p + "<p:sldIdLst><!-- <p:sldId id=\"1\"/> --><p:sldId id=\"256\"/></p:sldIdLst></p:presentation>" << 1;
    QTest::newRow("pptx, no slide list") << true << p + "<p:sldSz cx=\"1\" cy=\"1\"/></p:presentation>" << 0;
    QTest::newRow("pptx, empty slide list") << true << p + "<p:sldIdLst/></p:presentation>" << 0;
    // One slide has been seen before the text ends, yet the result is -1: a partial count is not
    // handed out.
    QTest::newRow("pptx, cut short") << true << p + "<p:sldIdLst><p:sldId id=\"256\"/>" << -1;
    // The local names fit, but without the presentation namespace they do not count, and the
    // answer is "unknown" rather than 0.
    QTest::newRow("pptx, not a presentation") << true << QByteArray("<a><sldIdLst><sldId/></sldIdLst></a>") << -1;

    const QByteArray o = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><office:body>";
    QTest::newRow("odp, three pages") << false
        << o + "<office:presentation><draw:page draw:name=\"1\"/><draw:page draw:name=\"2\"/><draw:page draw:name=\"3\">"
               "<draw:frame/></draw:page></office:presentation></office:body></office:document-content>" << 3;
    QTest::newRow("odp, page tags across lines") << false
        << o + "<office:presentation><draw:page\ndraw:name=\"1\"/><draw:page\r\n/><draw:page>\n</draw:page>"
               "</office:presentation></office:body></office:document-content>" << 3;
    QTest::newRow("odp, page text in an attribute is no page") << false
        << o + "<office:presentation><draw:page draw:name=\"&lt;draw:page \"/></office:presentation></office:body>"
               "</office:document-content>" << 1;
    QTest::newRow("odp, no pages") << false
        << o + "<office:presentation/></office:body></office:document-content>" << 0;
    // A draw:page counts only within office:presentation. Without that element the document is no
    // presentation, hence -1 and not 0.
    QTest::newRow("odp, a text document") << false
        << o + "<office:text><draw:page/></office:text></office:body></office:document-content>" << -1;
    QTest::newRow("odp, cut short") << false << o + "<office:presentation><draw:page/>" << -1;
}

void DeckInspectionTest::slideListsAreReadAsXml()
{
    QFETCH(bool, pptx);
    QFETCH(QByteArray, xml);
    QFETCH(int, slides);
    QCOMPARE(pptx ? CountSlideList(xml) : CountPresentationPages(xml), slides);
}

// Hidden slides are listed by position, starting at 1, in deck order. When known is false the list
// is expected empty, whatever the count says.
void DeckInspectionTest::hiddenSlides_data()
{
    QTest::addColumn<QByteArray>("deck");
    QTest::addColumn<int>("slides");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QList<int>>("hidden");

    QTest::newRow("pptx, 2 and 4 of 5 hidden") << TestDecks::PptxWithHiddenSlides(5, {2, 4}) << 5 << true
                                               << QList<int>{2, 4};
    QTest::newRow("pptx, none hidden") << TestDecks::PptxWithHiddenSlides(3, {}) << 3 << true << QList<int>{};
    QTest::newRow("pptx, all hidden") << TestDecks::PptxWithHiddenSlides(2, {1, 2}) << 2 << true << QList<int>{1, 2};

    // The slide list ties positions to relationship ids: a is slide 1 and b is slide 2. The rows
    // below vary where these ids lead and what is found there.
    const QByteArray p = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><p:sldIdLst>"
                         "<p:sldId id=\"256\" r:id=\"a\"/><p:sldId id=\"257\" r:id=\"b\"/></p:sldIdLst></p:presentation>";
    auto rels = [](const QByteArray& a, const QByteArray& b) {
        return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"a\" Target=\"" + a + "\"/><Relationship Id=\"b\" Target=\"" + b + "\"/></Relationships>";
    };
    auto slide = [](const QByteArray& attributes) {
        return "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" " + attributes
               + "><p:cSld/></p:sld>";
    };
    // The two slide parts are always stored as one.xml and two.xml under ppt/slides, so a row
    // makes a target fail just by naming something else in its relationships.
    auto pptx = [&](const QByteArray& relations, const QByteArray& one, const QByteArray& two) {
        return TestDecks::StoredZip({{"ppt/presentation.xml", p}, {"ppt/_rels/presentation.xml.rels", relations},
                                     {"ppt/slides/one.xml", one}, {"ppt/slides/two.xml", two}});
    };
    // A leading slash starts at the package root instead of the ppt folder, and show="false" hides
    // a slide just as show="0" does.
    QTest::newRow("pptx, show=false, absolute target") << pptx(rels("slides/one.xml", "/ppt/slides/two.xml"),
                                                               slide(""), slide("show=\"false\""))
                                                        << 2 << true << QList<int>{2};
    // From ppt, the target ../ppt/slides/one.xml climbs to the root and comes back to
    // ppt/slides/one.xml. The second slide shows that blanks around the 0 are ignored.
    QTest::newRow("pptx, show=1 and a target through ..") << pptx(rels("../ppt/slides/one.xml", "slides/two.xml"),
                                                                   slide("show=\"1\""), slide("show=\" 0 \""))
                                                           << 2 << true << QList<int>{2};
    // A slide that cannot be read leaves the count as it is and the hidden slides unknown.
    QTest::newRow("pptx, a slide part missing") << pptx(rels("slides/one.xml", "slides/three.xml"),
                                                        slide("show=\"0\""), slide(""))
                                                 << 2 << false << QList<int>{};
    // The first .. leaves ppt for the root and the second would go above it, so slide 2 has no
    // part to read, although a two.xml is in the package.
    QTest::newRow("pptx, a target outside the package") << pptx(rels("slides/one.xml", "../../two.xml"),
                                                                slide(""), slide(""))
                                                         << 2 << false << QList<int>{};
    QTest::newRow("pptx, a part that is no slide") << pptx(rels("slides/one.xml", "slides/two.xml"), slide(""),
                                                           "<p:notes xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>")
                                                    << 2 << false << QList<int>{};
    // The count comes from presentation.xml alone and stays 2; without relationships, no slide can
    // be traced to its part.
    QTest::newRow("pptx, relationships missing")
        << TestDecks::StoredZip({{"ppt/presentation.xml", p}, {"ppt/slides/one.xml", slide("")}})
        << 2 << false << QList<int>{};

    // Three styles for the rows below: dp1 says nothing on visibility, dp2 hides its pages, and
    // dp3 says hidden too but belongs to the paragraph family. The text stops inside
    // office:presentation, so rows add pages and the closing tags.
    const QByteArray o = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                         "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
                         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><office:automatic-styles>"
                         "<style:style style:name=\"dp1\" style:family=\"drawing-page\"><style:drawing-page-properties/></style:style>"
                         "<style:style style:name=\"dp2\" style:family=\"drawing-page\"><style:drawing-page-properties "
                         "presentation:visibility=\"hidden\"/></style:style>"
                         "<style:style style:name=\"dp3\" style:family=\"paragraph\"><style:drawing-page-properties "
                         "presentation:visibility=\"hidden\"/></style:style>"
                         "</office:automatic-styles><office:body><office:presentation>";
    auto odp = [](const QByteArray& content) {
        return TestDecks::StoredZip({{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                                     {"content.xml", content}});
    };
    // Page 2 is hidden through dp2 and page 3 by its own attribute; page 1 has a style without
    // visibility and page 4 no style, so both are shown.
    QTest::newRow("odp, hidden by style and by the page") << odp(o + "<draw:page draw:style-name=\"dp1\"/>"
                                                                     "<draw:page draw:style-name=\"dp2\"/>"
                                                                     "<draw:page presentation:visibility=\"hidden\"/>"
                                                                     "<draw:page/></office:presentation></office:body></office:document-content>")
                                                          << 4 << true << QList<int>{2, 3};
    // Only a drawing-page style hides a page; the page's own value comes first.
    QTest::newRow("odp, another family, and shown over its style")
        << odp(o + "<draw:page draw:style-name=\"dp3\"/><draw:page draw:style-name=\"dp2\" presentation:visibility=\"visible\"/>"
                   "</office:presentation></office:body></office:document-content>")
        << 2 << true << QList<int>{};
    // Unlike the pptx rows with a bad slide part, the count is lost as well, because an odp keeps
    // its page list and visibility in the same content.xml.
    QTest::newRow("odp, cut short") << odp(o + "<draw:page draw:style-name=\"dp2\"/>") << -1 << false << QList<int>{};
}

void DeckInspectionTest::hiddenSlides()
{
    QFETCH(QByteArray, deck);
    QFETCH(int, slides);
    QFETCH(bool, known);
    QFETCH(QList<int>, hidden);
    const DeckFacts facts = InspectDeck(deck);
    QCOMPARE(facts.slideCount, slides);
    QCOMPARE(facts.hiddenKnown, known);
    QCOMPARE(facts.hiddenSlides, hidden);
}

// An empty member stands for a target that names no part: one that climbs above the root, ends at
// the root itself, or is empty and so must not resolve to the ppt folder.
void DeckInspectionTest::relationshipTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("member");
    QTest::newRow("relative") << "slides/slide1.xml" << "ppt/slides/slide1.xml";
    QTest::newRow("absolute") << "/ppt/slides/slide1.xml" << "ppt/slides/slide1.xml";
    QTest::newRow("up and down again") << "../ppt/./slides/slide1.xml" << "ppt/slides/slide1.xml";
    QTest::newRow("out of the package") << "../../slide1.xml" << "";
    QTest::newRow("up to the top") << ".." << "";
    QTest::newRow("empty") << "" << "";
}

void DeckInspectionTest::relationshipTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, member);
    QCOMPARE(ResolvePartTarget(QStringLiteral("ppt"), target), member);
}

void DeckInspectionTest::otherOfficeDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("other");
    const QByteArray content = "<office:document-content/>";
    QTest::newRow("drawing package") << TestDecks::StoredZip({{"mimetype", "application/vnd.oasis.opendocument.graphics"},
                                                              {"content.xml", content}})
                                     << true;
    QTest::newRow("text package") << TestDecks::StoredZip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                                           {"content.xml", content}})
                                  << true;
    QTest::newRow("presentation package")
        << TestDecks::StoredZip({{"mimetype", "application/vnd.oasis.opendocument.presentation"}, {"content.xml", content}})
        << false;
    QTest::newRow("word processor's package") << TestDecks::StoredZip({{"word/document.xml", "<w:document/>"}}) << true;
    QTest::newRow("flat drawing") << QByteArray("<?xml version=\"1.0\"?>\n<office:document office:version=\"1.2\" "
                                                "office:mimetype=\"application/vnd.oasis.opendocument.graphics\">")
                                  << true;
    QTest::newRow("flat presentation") << TestDecks::FlatPresentation(25.4, 19.05, {TestDecks::Slide{}}) << false;
}

void DeckInspectionTest::otherOfficeDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, other);
    QCOMPARE(InspectDeck(bytes).otherDocument, other);
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included here, after
// the class definition it refers to.
KV_TEST_MAIN(DeckInspectionTest, QCoreApplication)
#include "DeckInspectionTest.moc"
