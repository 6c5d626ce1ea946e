#pragma once

#include <QByteArrayView>
#include <QString>

// Whether a deck's slides themselves put anything on the page: text, a picture, a table,
// chart or object, or a shape of their own. Backgrounds, empty placeholders (their prompts are
// never shown) and notes are nothing. A deck whose slides all come out as one colour is misread
// only when they hold something; the format of .ppt and .pdf is not looked into: Unknown.
enum class SlideContent { Unknown, None, Some };

SlideContent InspectSlideContent(QByteArrayView bytes);
// The file is mapped, as for InspectDeckFile; an unreadable file is Unknown.
SlideContent InspectSlideContentFile(const QString& path);

// One slide part of a .pptx (ppt/slides/slideN.xml), and the pages of an .odp's content.xml;
// Unknown when the XML is damaged or is not what it should be.
SlideContent PptxSlideContent(QByteArrayView slideXml);
SlideContent OdpPageContent(QByteArrayView contentXml);
