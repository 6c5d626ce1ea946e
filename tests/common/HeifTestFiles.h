#pragma once

// HEIF photos for the imaging tests that the command-line encoder cannot make: with a
// transformation of their own, or a grid of tiles as phones write them.

#include "ImageTestTools.h"

#include <libheif/heif.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <initializer_list>

namespace HeifTestFiles {

inline QString S(const char* text)
{
    return QString::fromLatin1(text);
}

using ImageTestTools::FromHex;

// The big-endian TIFF body of an Exif block with only an orientation in IFD0, behind the
// 4-byte offset HEIF puts before it.
inline QByteArray HeifExif(int orientation)
{
    QByteArray exif = FromHex("00000000 4D4D002A 00000008 0001 0112 0003 00000001");
    exif.append(char(0)).append(char(orientation)).append(QByteArray(2, '\0'));
    exif.append(QByteArray(4, '\0'));
    return exif;
}

// A HEIC of picture whose own transformation is the Exif orientation given, with an Exif block
// that says the same (as phones write them); false when libheif cannot encode.
inline bool WriteTransformedHeic(const QString& path, const QImage& picture, int orientation)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
               .code == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::copy(rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 3, plane + y * stride);
        heif_encoder_set_lossy_quality(encoder, 90);
        options->image_orientation = heif_orientation(orientation);
        heif_image_handle* handle = nullptr;
        ok = heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok;
        const QByteArray exif = HeifExif(orientation);
        ok = ok && heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size())).code
                == heif_error_Ok;
        heif_image_handle_release(handle);
        ok = ok && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    heif_encoding_options_free(options);
    heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

namespace Boxes {

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

inline QByteArray Be16(quint32 v)
{
    return Bytes({int(v >> 8), int(v)});
}

inline QByteArray Be32(quint32 v)
{
    return Bytes({int(v >> 24), int(v >> 16), int(v >> 8), int(v)});
}

inline QByteArray Box(const char* type, const QByteArray& payload)
{
    return Be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

inline QByteArray FullBox(const char* type, int version, const QByteArray& payload)
{
    return Box(type, Bytes({version, 0, 0, 0}) + payload);
}

// The payload of the first box of this type in a flat search of the file; empty if none.
inline QByteArray Payload(const QByteArray& file, const char* type)
{
    const qsizetype at = file.indexOf(QByteArray(type, 4));
    if (at < 4)
        return {};
    const auto size = qsizetype(quint32(uchar(file[at - 4])) << 24 | quint32(uchar(file[at - 3])) << 16
                                | quint32(uchar(file[at - 2])) << 8 | quint32(uchar(file[at - 1])));
    if (size < 8 || at - 4 + size > file.size())
        return {};
    return file.mid(at + 4, size - 8);
}

} // namespace Boxes

// How the pictures of a grid's tiles are coded: the item type, its configuration box and the
// file's brand.
struct TileCoding {
    const char* itemType;
    const char* config;
    const char* brand;
};
inline constexpr TileCoding Hevc{"hvc1", "hvcC", "heic"};
inline constexpr TileCoding Av1{"av01", "av1C", "avif"};

// A file whose primary image is a grid of the given single-picture files (as heif-enc writes
// them: the coded picture alone in mdat), row by row, all declared as tileSize, cut to width x
// height. Empty when a tile file is not of that kind.
inline QByteArray GridOf(TileCoding coding, const QList<QByteArray>& tiles, int columns, int rows, QSize tileSize,
                         int width, int height)
{
    using namespace Boxes;
    const int count = int(tiles.size());
    if (count != columns * rows || count < 1 || count > 100)
        return {};
    QList<QByteArray> configs, pictures;
    for (const QByteArray& tile : tiles) {
        configs << Payload(tile, coding.config);
        pictures << Payload(tile, "mdat");
        if (configs.last().isEmpty() || pictures.last().isEmpty())
            return {};
    }
    // Item 1 is the grid, items 2... its tiles (hidden); the grid's description goes first in mdat.
    const QByteArray grid = Bytes({0, 0, rows - 1, columns - 1}) + Be16(quint32(width))
        + Be16(quint32(height));
    const auto meta = [&](quint32 mdatStart) {
        QByteArray items = Be16(quint32(count + 1)) + FullBox("infe", 2, Be16(1) + Be16(0) + "grid" + '\0');
        QByteArray references = Be16(1) + Be16(quint32(count));
        QByteArray properties;
        QByteArray associations = Be32(quint32(count + 1)) + Be16(1) + Bytes({1, count + 2});
        QByteArray locations = Bytes({0x44, 0}) + Be16(quint32(count + 1));
        quint32 at = mdatStart + 8;
        locations += Be16(1) + Be16(0) + Be16(1) + Be32(at) + Be32(quint32(grid.size()));
        at += quint32(grid.size());
        for (int i = 0; i < count; ++i) {
            const quint32 id = quint32(i + 2);
            items += Box("infe", Bytes({2, 0, 0, 1}) + Be16(id) + Be16(0) + coding.itemType + '\0');
            references += Be16(id);
            properties += Box(coding.config, configs[i]);
            associations += Be16(id) + Bytes({2, 0x80 | (i + 1), count + 1});
            locations += Be16(id) + Be16(0) + Be16(1) + Be32(at) + Be32(quint32(pictures[i].size()));
            at += quint32(pictures[i].size());
        }
        properties += FullBox("ispe", 0, Be32(quint32(tileSize.width())) + Be32(quint32(tileSize.height())));
        properties += FullBox("ispe", 0, Be32(quint32(width)) + Be32(quint32(height)));
        return FullBox("meta", 0,
                       FullBox("hdlr", 0, Be32(0) + "pict" + QByteArray(13, '\0')) + FullBox("pitm", 0, Be16(1))
                           + FullBox("iinf", 0, items) + FullBox("iref", 0, Box("dimg", references))
                           + Box("iprp", Box("ipco", properties) + FullBox("ipma", 0, associations))
                           + FullBox("iloc", 0, locations));
    };
    const QByteArray type = Box("ftyp", QByteArray(coding.brand) + Be32(0) + "mif1" + coding.brand);
    const quint32 mdatStart = quint32(type.size() + meta(0).size());
    QByteArray data = grid;
    for (const QByteArray& picture : pictures)
        data += picture;
    return type + meta(mdatStart) + Box("mdat", data);
}

// A HEIC grid of single-picture HEICs.
inline QByteArray GridHeic(const QList<QByteArray>& tiles, int columns, int rows, QSize tileSize, int width,
                           int height)
{
    return GridOf(Hevc, tiles, columns, rows, tileSize, width, height);
}

} // namespace HeifTestFiles
