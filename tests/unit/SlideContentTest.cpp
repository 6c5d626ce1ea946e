/*
 * Checks how slides are sorted into None, Some or Unknown, from single XML parts up to whole
 * presentation files. Small helpers join fragments into minimal PPTX slides or ODP content, and
 * the tables pair each with its expected answer. The first two tests pass XML straight to
 * PptxSlideContent and OdpPageContent; the last passes complete file bytes to InspectSlideContent.
 * Unknown is expected wherever the input cannot be judged, so that damage is not mistaken for an
 * empty slide.
 */
#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "conversion/SlideContent.h"

#include <QFile>
#include <QTest>

namespace {

// Leaves p:sld and p:cSld open. TreeStart then opens p:spTree, and SlideEnd closes all three, so
// the parts only form valid XML in the order Slide() uses.
const QByteArray SlideStart = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><p:cSld>";
// The tree's own name and properties are in every slide built here and must not count as content.
const QByteArray TreeStart = "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                             "<p:grpSpPr/>";
const QByteArray SlideEnd = "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";

// The background goes before the shape tree, where the slide format expects it.
QByteArray Slide(const QByteArray& shapes, const QByteArray& background = {})
{
    return SlideStart + background + TreeStart + shapes + SlideEnd;
}

// A shape; a placeholder when ph is given, with one paragraph holding text (none: an empty one).
QByteArray Shape(const QByteArray& ph, const QByteArray& text)
{
    // Only a null text gives the paragraph without a run; an empty but non-null one would give an
    // empty run. Text is inserted unescaped, so it must already be valid XML. An empty ph makes an
    // ordinary shape.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"/><p:cNvSpPr/><p:nvPr>" + ph
        + "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p>"
        + (text.isNull() ? QByteArray("<a:endParaRPr lang=\"en-US\"/>") : "<a:r><a:t>" + text + "</a:t></a:r>")
        + "</a:p></p:txBody></p:sp>";
}

// Three elements stay open here and ContentEnd closes them; whole pages go in between.
const QByteArray ContentStart =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">"
    "<office:body><office:presentation>";
const QByteArray ContentEnd = "</office:presentation></office:body></office:document-content>";

QByteArray Page(const QByteArray& inside)
{
    return "<draw:page draw:name=\"page1\">" + inside + "</draw:page>";
}

// A title frame that has a position and size but an empty text box. Neither the frame nor its
// measurements may count as content.
const QByteArray EmptyPlaceholderFrame =
    "<draw:frame presentation:class=\"title\" presentation:placeholder=\"true\" svg:x=\"1cm\" svg:y=\"1cm\" "
    "svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box/></draw:frame>";
// Notes sit inside the page element and hold a real paragraph, so a search for text anywhere under
// draw:page would wrongly find some.
const QByteArray Notes = "<presentation:notes><draw:page-thumbnail draw:page-number=\"1\"/>"
                         "<draw:frame presentation:class=\"notes\"><draw:text-box><text:p>What to say</text:p>"
                         "</draw:text-box></draw:frame></presentation:notes>";

} // namespace

// Whether a deck's own slides hold anything that should come out of the office as ink: a deck
// of plain fills is converted into plain images without a warning that it may be damaged.
class SlideContentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pptxSlides_data();
    void pptxSlides();
    void odpPages_data();
    void odpPages();
    void packages_data();
    void packages();
};

void SlideContentTest::pptxSlides_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<SlideContent>("content");
    const QByteArray title = "<p:ph type=\"title\"/>";
    QTest::newRow("nothing on it") << Slide({}) << SlideContent::None;
    // A fill alone is None: a slide with only a background is meant to come out as a plain image.
    QTest::newRow("a background fill only")
        << Slide({}, "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>")
        << SlideContent::None;
    QTest::newRow("empty title placeholder") << Slide(Shape(title, QByteArray())) << SlideContent::None;
    QTest::newRow("placeholder holding blanks") << Slide(Shape(title, " \t ")) << SlideContent::None;
    // The empty title comes first, so the search must go on after a shape that holds nothing.
    QTest::newRow("title text") << Slide(Shape(title, QByteArray()) + Shape(title, "Results")) << SlideContent::Some;
    // Without a p:ph the shape counts by itself, text or not; an empty placeholder does not.
    QTest::newRow("a shape of its own, without text") << Slide(Shape({}, QByteArray())) << SlideContent::Some;
    QTest::newRow("a picture") << Slide("<p:pic><p:nvPicPr/></p:pic>") << SlideContent::Some;
    QTest::newRow("a table or chart") << Slide("<p:graphicFrame/>") << SlideContent::Some;
    // The connector is nested one level down, so groups have to be searched as well.
    QTest::newRow("a connector in a group")
        << Slide("<p:grpSp><p:nvGrpSpPr/><p:grpSpPr/><p:cxnSp/></p:grpSp>") << SlideContent::Some;
    // The prefix is s instead of p but the namespace is the same, so elements must be recognised
    // by namespace and not by the letters before the colon.
    QTest::newRow("another prefix")
        << QByteArray("<s:sld xmlns:s=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><s:cSld>"
                      "<s:spTree><s:pic/></s:spTree></s:cSld></s:sld>")
        << SlideContent::Some;
    // The picture tag stands inside an XML comment, which a plain search of the bytes would fall
    // for.
    QTest::newRow("a tag's name in text is no tag")
        << Slide(Shape(title, QByteArray()) + "<!-- <p:pic/> -->") << SlideContent::None;
    // 120 bytes end inside the start tag of the root element, so not even the root can be read.
    QTest::newRow("damaged") << Slide({}).left(120) << SlideContent::Unknown;
    // Well-formed XML, but the root is not p:sld; an answer of None would claim something about a
    // slide that is not there.
    QTest::newRow("not a slide")
        << QByteArray("<p:notes xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>")
        << SlideContent::Unknown;
}

void SlideContentTest::pptxSlides()
{
    QFETCH(QByteArray, xml);
    QFETCH(SlideContent, content);
    QCOMPARE(PptxSlideContent(xml), content);
}

void SlideContentTest::odpPages_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<SlideContent>("content");
    QTest::newRow("empty pages") << ContentStart + Page({}) + Page({}) + ContentEnd << SlideContent::None;
    QTest::newRow("an empty placeholder") << ContentStart + Page(EmptyPlaceholderFrame) + ContentEnd << SlideContent::None;
    QTest::newRow("notes are not on the page") << ContentStart + Page(EmptyPlaceholderFrame + Notes) + ContentEnd
                                               << SlideContent::None;
    // The first page is empty, so stopping after one page would give None.
    QTest::newRow("text on the second page")
        << ContentStart + Page({}) + Page("<draw:frame><draw:text-box><text:p>Hello</text:p></draw:text-box></draw:frame>")
               + ContentEnd
        << SlideContent::Some;
    QTest::newRow("a rectangle") << ContentStart + Page("<draw:rect svg:width=\"2cm\"/>") + ContentEnd << SlideContent::Some;
    QTest::newRow("a picture in a group")
        << ContentStart + Page("<draw:g><draw:frame><draw:image/></draw:frame></draw:g>") + ContentEnd
        << SlideContent::Some;
    // With no page there is nothing to judge, which is Unknown and not None.
    QTest::newRow("no page at all") << ContentStart + ContentEnd << SlideContent::Unknown;
    // 200 bytes stop within the root's namespace declarations.
    QTest::newRow("damaged") << (ContentStart + Page({})).left(200) << SlideContent::Unknown;
}

void SlideContentTest::odpPages()
{
    QFETCH(QByteArray, xml);
    QFETCH(SlideContent, content);
    QCOMPARE(OdpPageContent(xml), content);
}

// Covers what only shows in a complete file: which parts are picked, how the answers of several
// slides combine, and what happens with other formats. StoredZip takes pairs of part name and
// content.
void SlideContentTest::packages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SlideContent>("content");
    const QByteArray presentation = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>";
    const QByteArray empty = Slide(Shape("<p:ph type=\"title\"/>", QByteArray()));
    // The notes part would be Unknown if it were judged as a slide, so None shows that only the
    // slide parts count.
    QTest::newRow("pptx of plain slides")
        << TestDecks::StoredZip({{"ppt/presentation.xml", presentation},
                                 {"ppt/slides/slide1.xml", empty},
                                 {"ppt/slides/slide2.xml", Slide({})},
                                 {"ppt/notesSlides/notesSlide1.xml", "<p:notes/>"}})
        << SlideContent::None;
    // The number jumps from 1 to 10, so slides must be found without relying on one digit or on
    // unbroken numbering.
    QTest::newRow("pptx whose tenth slide has text")
        << TestDecks::StoredZip({{"ppt/slides/slide1.xml", empty},
                                 {"ppt/slides/slide10.xml", Slide(Shape("<p:ph/>", "x"))}})
        << SlideContent::Some;
    // One unreadable slide is enough to turn an otherwise empty deck from None into Unknown.
    QTest::newRow("pptx with a damaged slide")
        << TestDecks::StoredZip({{"ppt/slides/slide1.xml", empty}, {"ppt/slides/slide2.xml", "<p:sld"}})
        << SlideContent::Unknown;
    QTest::newRow("pptx without slide parts") << TestDecks::StoredZip({{"ppt/presentation.xml", presentation}})
                                              << SlideContent::Unknown;
    // A real deck whose one slide holds an empty title and subtitle: it shows as a plain page.
    QTest::newRow("pptx of empty placeholders") << ReadBytes(FixturePath(QStringLiteral("decks/poi__61515.pptx")))
                                                << SlideContent::None;
    QTest::newRow("odp with text") << ReadBytes(FixturePath(QStringLiteral("decks/three-slides.odp")))
                                   << SlideContent::Some;
    // The mimetype entry comes first, as the OpenDocument package format asks.
    QTest::newRow("odp of plain pages")
        << TestDecks::StoredZip({{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                                 {"content.xml", ContentStart + Page(EmptyPlaceholderFrame) + ContentEnd}})
        << SlideContent::None;
    // Their formats are not looked into: the warning stays as it was.
    QTest::newRow("ppt") << ReadBytes(FixturePath(QStringLiteral("decks/poi__45537_Header.ppt"))) << SlideContent::Unknown;
    QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%%EOF\n") << SlideContent::Unknown;
}

// Only the bytes are passed, with no file name, so the format has to be told from the content.
void SlideContentTest::packages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SlideContent, content);
    QCOMPARE(InspectSlideContent(bytes), content);
}

KV_TEST_MAIN(SlideContentTest, QCoreApplication)
#include "SlideContentTest.moc"
