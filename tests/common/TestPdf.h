#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

// A small, valid PDF made in memory: one page per size (in points), each page filled with one
// colour that changes from page to page, and the given Creator in its information dictionary.
// pageEntries are added to every page's dictionary as they are.
inline QByteArray MakeTestPdf(const QList<QSizeF>& pages, const QByteArray& creator,
                              const QByteArray& pageEntries = QByteArray())
{
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int count = int(pages.size());
    // 1 catalog, 2 page tree, 3 info, then a page and its content stream for each page.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(count) + " >>");
    object("<< /Creator (" + creator + ") /Producer (test) >>");
    for (int i = 0; i < count; ++i) {
        const QByteArray w = QByteArray::number(pages.at(i).width(), 'f', 4);
        const QByteArray h = QByteArray::number(pages.at(i).height(), 'f', 4);
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Contents "
               + QByteArray::number(5 + 2 * i) + " 0 R " + pageEntries + " >>");
        const QByteArray colour = QByteArray::number((i % 3) * 0.4, 'f', 1) + " 0.2 "
            + QByteArray::number(1.0 - (i % 2) * 0.5, 'f', 1);
        const QByteArray stream = colour + " rg 0 0 " + w + " " + h + " re f\n";
        object("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\n"
           "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
