#include "TestEnvironment.h"
#include "conversion/CompoundFile.h"
#include "conversion/DeckInspection.h"
#include "conversion/ZipArchive.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
};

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
    QTest::newRow("pptx with a password") << "password.pptx" << true << -1;
    QTest::newRow("odp with slides") << "three-slides.odp" << false << 3;
    QTest::newRow("odp without slides") << "no-slides.odp" << false << 0;
    QTest::newRow("odp with a password") << "password.odp" << true << -1;
}

void DeckInspectionTest::decks()
{
    QFETCH(QString, file);
    QFETCH(bool, protectedDeck);
    QFETCH(int, slides);
    const DeckFacts facts = InspectDeckFile(Deck(file));
    QCOMPARE(facts.passwordProtected, protectedDeck);
    QCOMPARE(facts.slideCount, slides);
    // The same from bytes in memory.
    const DeckFacts fromBytes = InspectDeck(ReadFile(Deck(file)));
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
    QTest::newRow("pptx cut before its directory") << "poi__61515.pptx" << 20000;
    QTest::newRow("odp cut") << "three-slides.odp" << 400;
    QTest::newRow("not a deck") << "SOURCES.txt" << -1;
    QTest::newRow("nothing") << "missing.ppt" << -1;
}

void DeckInspectionTest::damagedDecksTellNothing()
{
    QFETCH(QString, file);
    QFETCH(int, cut);
    QByteArray bytes = ReadFile(Deck(file));
    if (cut >= 0)
        bytes.truncate(cut);
    const DeckFacts facts = InspectDeck(bytes);
    QCOMPARE(facts.slideCount, -1);
    QVERIFY(!facts.passwordProtected);
    if (cut < 0)
        QCOMPARE(InspectDeckFile(Deck(file)).slideCount, -1);
}

void DeckInspectionTest::loopingSectorChain()
{
    // The directory's sector points to itself in the allocation table: reading stops.
    QByteArray bytes = ReadFile(Deck(QStringLiteral("password.pptx")));
    QVERIFY(CompoundFile::Parse(bytes).has_value());
    const qsizetype fatEntryOfDirectory = 512 + 4 * 1;
    bytes[fatEntryOfDirectory] = 1;
    bytes[fatEntryOfDirectory + 1] = bytes[fatEntryOfDirectory + 2] = bytes[fatEntryOfDirectory + 3] = 0;
    QVERIFY(!CompoundFile::Parse(bytes).has_value());
}

void DeckInspectionTest::oversizedZipMemberIsNotInflated()
{
    const QByteArray bytes = ReadFile(Deck(QStringLiteral("three-slides.odp")));
    const std::optional<ZipArchive> package = ZipArchive::Parse(bytes);
    QVERIFY(package.has_value());
    QVERIFY(package->Names().contains(QStringLiteral("content.xml")));
    const std::optional<QByteArray> content = package->Read(QStringLiteral("content.xml"), 1 << 20);
    QVERIFY(content.has_value());
    QVERIFY(content->contains("<office:presentation"));
    QVERIFY(!package->Read(QStringLiteral("content.xml"), 100).has_value());
}

void DeckInspectionTest::slideListsAreReadAsXml_data()
{
    QTest::addColumn<bool>("pptx");   // else an .odp's content
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("slides");

    const QByteArray p = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                         "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\">";
    QTest::newRow("pptx, two slides") << true << p + "<p:sldIdLst><p:sldId id=\"256\"/><p:sldId id=\"257\"/></p:sldIdLst></p:presentation>" << 2;
    QTest::newRow("pptx, tags across lines") << true
        << p + "<p:sldIdLst\n><p:sldId\nid=\"256\"/><p:sldId\tid=\"257\"\n/></p:sldIdLst\n></p:presentation>" << 2;
    QTest::newRow("pptx, another prefix") << true
        << QByteArray("<x:presentation xmlns:x=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                      "<x:sldIdLst><x:sldId id=\"256\"/></x:sldIdLst></x:presentation>") << 1;
    QTest::newRow("pptx, sections name the slides again") << true
        << p + "<p:sldIdLst><p:sldId id=\"256\"/></p:sldIdLst><p:extLst><p:ext><p14:sectionLst><p14:section>"
               "<p14:sldIdLst><p14:sldId id=\"256\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst>"
               "</p:presentation>" << 1;
    QTest::newRow("pptx, a comment is no slide") << true
        << p + "<p:sldIdLst><!-- <p:sldId id=\"1\"/> --><p:sldId id=\"256\"/></p:sldIdLst></p:presentation>" << 1;
    QTest::newRow("pptx, no slide list") << true << p + "<p:sldSz cx=\"1\" cy=\"1\"/></p:presentation>" << 0;
    QTest::newRow("pptx, empty slide list") << true << p + "<p:sldIdLst/></p:presentation>" << 0;
    QTest::newRow("pptx, cut short") << true << p + "<p:sldIdLst><p:sldId id=\"256\"/>" << -1;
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

KV_TEST_MAIN(DeckInspectionTest, QCoreApplication)
#include "DeckInspectionTest.moc"
