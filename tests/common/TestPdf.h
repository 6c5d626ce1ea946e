/*
 * Builds PDF files as byte arrays, without a PDF library. Both builders append numbered objects
 * one after another, note the byte offset of each, and finish with the cross-reference table and
 * trailer made from those offsets. Object numbers come from the order of the calls, while the
 * references between objects are written out by hand, so the two must be changed together.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <zlib.h>

// A small, valid PDF made in memory: one page per size (in points), each page filled with one
// colour that changes from page to page, and the given Creator in its information dictionary.
// pageEntries are added to every page's dictionary as they are.
inline QByteArray MakeTestPdf(const QList<QSizeF>& pages, const QByteArray& creator,
                              const QByteArray& pageEntries = QByteArray())
{
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        // Taken before the object's header is written, as the table must point at its "N 0 obj".
        // The list's new length is then the object's number.
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int count = int(pages.size());
    // 1 catalog, 2 page tree, 3 info, then a page and its content stream for each page.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Page i is object 4 + 2i and its content 5 + 2i: two pages give "4 0 R 6 0 R".
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(count) + " >>");
    // The creator goes in unescaped, so a backslash or an unbalanced parenthesis in it would break
    // the string.
    object("<< /Creator (" + creator + ") /Producer (test) >>");
    for (int i = 0; i < count; ++i) {
        const QByteArray w = QByteArray::number(pages.at(i).width(), 'f', 4);
        const QByteArray h = QByteArray::number(pages.at(i).height(), 'f', 4);
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Contents "
               + QByteArray::number(5 + 2 * i) + " 0 R " + pageEntries + " >>");
        // Page 0 gets "0.0 0.2 1.0", page 1 "0.4 0.2 0.5", page 2 "0.8 0.2 1.0"; the colours
        // repeat after six pages.
        const QByteArray colour = QByteArray::number((i % 3) * 0.4, 'f', 1) + " 0.2 "
            + QByteArray::number(1.0 - (i % 2) * 0.5, 'f', 1);
        const QByteArray stream = colour + " rg 0 0 " + w + " " + h + " re f\n";
        object("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, hence one entry more than there are objects. Each
    // entry must be exactly 20 bytes, which the space before the newline makes up.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\n"
           "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A one-page PDF made to hold its renderer: a side x side grey picture (deflated zeros, small
// on disk) drawn over the whole page `times` times.
inline QByteArray SlowToDrawPdf(int side, int times)
{
    QByteArray pixels;
    {
        z_stream stream{};
        deflateInit(&stream, 9);
        const QByteArray zeros(1 << 20, '\0');
        QByteArray out(1 << 20, Qt::Uninitialized);
        // Widened before multiplying: a side of 50000 gives 2500000000, too much for an int.
        qint64 left = qint64(side) * side;
        while (left > 0) {
            const qint64 chunk = std::min<qint64>(left, zeros.size());
            left -= chunk;
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            stream.avail_in = uInt(chunk);
            // A completely filled output buffer may mean more is waiting, so deflate runs again
            // until it leaves room.
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(out.size());
                // The chunk is already subtracted, so the last one sees 0 left and finishes the
                // stream. A side of 2000 takes four chunks, the last of 854272 bytes.
                deflate(&stream, left > 0 ? Z_NO_FLUSH : Z_FINISH);
                pixels.append(out.constData(), out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
    }
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 720 540] /Resources << /XObject << /Im1 5 0 R >> >> "
           "/Contents 4 0 R >>");
    // The matrix stretches the picture's unit square to the 720 x 540 page; q and Q keep the
    // scaling from building up over the repeats.
    const QByteArray draw = QByteArray("q 720 0 0 540 0 0 cm /Im1 Do Q\n").repeated(times);
    object("<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw + "endstream");
    // Eight bits of grey per pixel make side x side bytes, just what was deflated above.
    object("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(side) + " /Height " + QByteArray::number(side)
           + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length "
           + QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
