/*
 * Draws pictures with QPainter from shapes and colours alone, with no image resources. The helpers
 * in the unnamed namespace paint on a painter they are given: Photo fits a rectangle of any size,
 * while Screen and DrawButton use fixed coordinates on a 24 x 24 grid. The public functions create
 * the pixmap or image, set its ratio or scale so that the helpers can keep to logical units, and
 * then call them. The program's icon has one drawing, Screen, which the icon functions and the
 * version dialog's logo share. Nothing is kept between calls except the constant colours.
 */
#include "Artwork.h"

#include "CommandIds.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kInk(0x33, 0x3d, 0x4a);
const QColor kPaper(0xfd, 0xfd, 0xfb);
const QColor kBlue(0x2f, 0x6f, 0xc4);
const QColor kGreen(0x2e, 0x9b, 0x4f);
const QColor kRed(0xd0, 0x3b, 0x30);
const QColor kAmber(0xe8, 0xa3, 0x2c);
const QColor kSky(0x9c, 0xc8, 0xf0);
const QColor kHill(0x5c, 0xa8, 0x5a);
// AboutBackground fills its plate with this colour and also ends its light gradient in it. The
// header gives the same value for the text backgrounds laid on the plate, so a change here has to
// be made there too.
const QColor kSilver(192, 192, 192);

// The width is in the painter's units and grows with its scale: in an icon of 128 pixels a width
// of 1.2 becomes 1.2 * 128 / 24 = 6.4 pixels.
QPen Outline(qreal width = 1.0) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A page with a folded corner, the base of the document images.
void Page(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    const qreal fold = 5;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Outline());
    p.setBrush(kPaper);
    p.drawPath(path);
    // The flap's path stays open on purpose: filling closes it by itself, and its slanted side
    // already has a line from the page's outline, so stroking it again would only make it heavier.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xdd, 0xe2, 0xe8));
    p.drawPath(corner);
}

// A small landscape photo: sky, sun and a hill.
void Photo(QPainter& p, const QRectF& r)
{
    // Paints from back to front. The pen and brush are left changed afterwards, so a caller that
    // goes on drawing must set its own.
    p.setPen(Outline());
    p.setBrush(kSky);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    // Both radii come from the height, which keeps the sun round in a photo of any proportions. In
    // the 16 x 12 photo of the toolbar its radius is 12 * 0.16 = 1.92.
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.32), r.height() * 0.16,
                  r.height() * 0.16);
    QPainterPath hill;
    hill.moveTo(r.left() + 0.5, r.bottom() - 0.5);
    // The curve rises only halfway to its control point. In the toolbar photo at (2.5, 4.5), 12
    // high, the base lies at 16 and the control point at 7.5, so the top of the hill is at 11.75.
    hill.quadTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.25, r.right() - 0.5, r.bottom() - 0.5);
    hill.closeSubpath();
    p.setBrush(kHill);
    p.drawPath(hill);
    p.setPen(Outline());
    // The frame is drawn a second time because the sun and hill may cover the inner half of its
    // line. Without clearing the brush this rectangle would paint the hill's green over the whole
    // photo.
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// A screen on its stand showing a photo: the program's icon, on a 24 x 24 grid.
void Screen(QPainter& p)
{
    p.setPen(Outline(1.2));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1, 3, 22, 16), 2.5, 2.5);
    // The photo sits 3 units inside the rounded body on each side, which leaves a blue border. It
    // also changes the pen, so the stand's pen is set after it.
    Photo(p, QRectF(4, 6, 16, 10));
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 19), QPointF(12, 22));
    p.drawLine(QPointF(8, 22.5), QPointF(16, 22.5));
}

void Badge(QPainter& p, const QPointF& centre, const QColor& colour, bool plus)
{
    // The white ring sets the badge off from the picture under it. With half the pen's width it
    // reaches 5.5 + 0.6 = 6.1 from the centre, so a centre at 17.5 ends at 23.6, just inside the
    // 24 units.
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(colour);
    p.drawEllipse(centre, 5.5, 5.5);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        p.drawLine(centre + QPointF(-3, 0), centre + QPointF(3, 0));
        p.drawLine(centre + QPointF(0, -3), centre + QPointF(0, 3));
    } else {
        // The cross has shorter offsets than the plus because its arms are diagonal: 2.3 both ways
        // is about 3.25 long, close to the plus sign's 3.
        p.drawLine(centre + QPointF(-2.3, -2.3), centre + QPointF(2.3, 2.3));
        p.drawLine(centre + QPointF(-2.3, 2.3), centre + QPointF(2.3, -2.3));
    }
}

void Arrow(QPainter& p, bool left)
{
    // Two frames with an arrow between them: the selected image moves one place.
    p.setPen(Outline());
    p.setBrush(QColor(0xe4, 0xec, 0xf5));
    p.drawRect(QRectF(2.5, 6.5, 7, 11));
    p.drawRect(QRectF(14.5, 6.5, 7, 11));
    QPainterPath arrow;
    if (left) {
        // The two arrows mirror each other about x = 12: a point at x in one is at 24 - x in the
        // other, as 3 and 21 or 11 and 13. A change to one shape needs the mirrored change in the
        // other.
        arrow.moveTo(3, 12);
        arrow.lineTo(11, 4.5);
        arrow.lineTo(11, 9);
        arrow.lineTo(21, 9);
        arrow.lineTo(21, 15);
        arrow.lineTo(11, 15);
        arrow.lineTo(11, 19.5);
    } else {
        arrow.moveTo(21, 12);
        arrow.lineTo(13, 4.5);
        arrow.lineTo(13, 9);
        arrow.lineTo(3, 9);
        arrow.lineTo(3, 15);
        arrow.lineTo(13, 15);
        arrow.lineTo(13, 19.5);
    }
    arrow.closeSubpath();
    p.setPen(QPen(kBlue.darker(140), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBlue);
    p.drawPath(arrow);
}

void DrawButton(QPainter& p, int command)
{
    // Many coordinates end in .5 so that a line one unit wide covers exactly one row or column of
    // pixels at a ratio of 1; on whole numbers antialiasing would spread it over two.
    switch (command) {
    case CommandId::Clear:
        Page(p, QRectF(4.5, 2.5, 14, 19));
        p.setPen(QPen(QColor(0xb8, 0xc2, 0xcc), 1));
        for (int y = 9; y <= 17; y += 3)
            p.drawLine(QPointF(7.5, y + 0.5), QPointF(15.5, y + 0.5));
        // A spark: the fresh start.
        p.setPen(QPen(kAmber.darker(120), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 2), QPointF(19, 8));
        p.drawLine(QPointF(16, 5), QPointF(22, 5));
        break;
    // The braces give the paths a scope of their own, since C++ does not let a later case label
    // jump past their initialisation.
    case CommandId::Open: {
        p.setPen(Outline());
        p.setBrush(kAmber.darker(110));
        QPainterPath back;
        back.moveTo(2.5, 19.5);
        back.lineTo(2.5, 5.5);
        back.lineTo(8.5, 5.5);
        back.lineTo(10.5, 7.5);
        back.lineTo(18.5, 7.5);
        back.lineTo(18.5, 19.5);
        back.closeSubpath();
        p.drawPath(back);
        // The front flap has the same base as the back, but its upper edge is shifted 4 units to
        // the right, so the folder looks open. It must come after the back, which it partly
        // covers.
        QPainterPath front;
        front.moveTo(2.5, 19.5);
        front.lineTo(6.5, 10.5);
        front.lineTo(22.5, 10.5);
        front.lineTo(18.5, 19.5);
        front.closeSubpath();
        p.setBrush(kAmber);
        p.drawPath(front);
        break;
    }
    case CommandId::Save: {
        p.setPen(Outline());
        p.setBrush(kBlue);
        QPainterPath body;
        body.moveTo(3.5, 3.5);
        body.lineTo(17.5, 3.5);
        body.lineTo(20.5, 6.5);
        body.lineTo(20.5, 20.5);
        body.lineTo(3.5, 20.5);
        body.closeSubpath();
        p.drawPath(body);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6.5, 3.5, 10, 6));
        p.setBrush(QColor(0xdd, 0xe6, 0xf2));
        p.drawRect(QRectF(6.5, 13.5, 11, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(13, 4.5, 2, 4));
        break;
    }
    case CommandId::AddImages:
        Photo(p, QRectF(2.5, 4.5, 16, 12));
        // The badge comes after the photo because it overlaps the lower right corner, which lies
        // at (18.5, 16.5).
        Badge(p, QPointF(17.5, 17.5), kGreen, true);
        break;
    case CommandId::Delete:
        Photo(p, QRectF(2.5, 4.5, 16, 12));
        Badge(p, QPointF(17.5, 17.5), kRed, false);
        break;
    case CommandId::MoveEarlier:
        Arrow(p, true);
        break;
    case CommandId::MoveLater:
        Arrow(p, false);
        break;
    case CommandId::Convert: {
        // A slide on its stand turning into a stack of pictures.
        p.setPen(Outline());
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 12, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed.lighter(120));
        p.drawRect(QRectF(3.5, 4.5, 5, 1.5));
        p.setBrush(QColor(0xb8, 0xc2, 0xcc));
        p.drawRect(QRectF(3.5, 7.5, 8, 1));
        p.setPen(Outline());
        p.drawLine(QPointF(7.5, 11.5), QPointF(7.5, 14.5));
        p.setPen(QPen(kGreen.darker(110), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(15, 6), QPointF(19.5, 6));
        p.drawLine(QPointF(17.5, 4), QPointF(19.5, 6));
        p.drawLine(QPointF(17.5, 8), QPointF(19.5, 6));
        Photo(p, QRectF(9.5, 13.5, 12, 8));
        break;
    }
    case CommandId::PresentationSettings: {
        // Three sliders: the slide-show values.
        p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
        for (int row = 0; row < 3; ++row)
            p.drawLine(QPointF(3.5, 6 + row * 6), QPointF(20.5, 6 + row * 6));
        p.setPen(Outline());
        // These are the x centres of the knobs on their tracks at y = 6, 12 and 18. The second
        // knob, for example, covers 4.5 to 9.5 across and 9.5 to 14.5 down.
        const qreal knobs[3] = {14, 7, 17};
        const QColor colours[3] = {kBlue, kGreen, kAmber};
        for (int row = 0; row < 3; ++row) {
            p.setBrush(colours[row]);
            p.drawRoundedRect(QRectF(knobs[row] - 2.5, 6 + row * 6 - 2.5, 5, 5), 1.2, 1.2);
        }
        break;
    }
    case CommandId::Preview: {
        // The show on the screen: a slide with the play mark.
        p.setPen(Outline());
        p.setBrush(kInk);
        p.drawRoundedRect(QRectF(1.5, 3.5, 21, 15), 1.5, 1.5);
        p.setBrush(kSky);
        p.drawRect(QRectF(3.5, 5.5, 17, 11));
        p.drawLine(QPointF(12, 18.5), QPointF(12, 21.5));
        p.drawLine(QPointF(8, 21.5), QPointF(16, 21.5));
        QPainterPath play;
        play.moveTo(9.5, 7.5);
        play.lineTo(16, 11);
        play.lineTo(9.5, 14.5);
        play.closeSubpath();
        p.setPen(QPen(kGreen.darker(130), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kGreen);
        p.drawPath(play);
        break;
    }
    // A command without a picture paints nothing, so ToolbarImage returns a fully transparent
    // image of the usual size for it.
    default:
        break;
    }
}

} // namespace

QPixmap Artwork::ToolbarImage(int command, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(24, 24) * devicePixelRatio);
    // The ratio must be set before the painter opens, which takes its scale from it. At 1.5 the
    // pixmap has 36 x 36 pixels, yet DrawButton still works in 24 x 24 units.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawButton(p, command);
    return pixmap;
}

QPixmap Artwork::EmptyWindowPicture(QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, size.width(), size.height());

    QLinearGradient background(all.topLeft(), all.bottomLeft());
    background.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    background.setColorAt(1, QColor(0xe3, 0xea, 0xf3));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    // A projector throwing a light beam on a screen that shows a row of pictures.
    const qreal h = all.height();
    // Everything but the middle is measured from the height, so a wider picture only gains empty
    // space at the sides. The drawing reaches 0.55 + 0.72 = 1.27 heights left of the middle and
    // 0.7 right of it, so the whole projector fits only when the width is at least 2.54 times the
    // height.
    const QRectF screen(all.center().x() - h * 0.55, h * 0.12, h * 1.25, h * 0.62);
    const QRectF projector(screen.left() - h * 0.72, h * 0.58, h * 0.42, h * 0.2);

    QPainterPath beam;
    // The beam starts 2 units inside the projector, which is painted later and hides the blunt
    // end.
    beam.moveTo(projector.right() - 2, projector.center().y() - h * 0.03);
    beam.lineTo(screen.left(), screen.top() + 4);
    beam.lineTo(screen.left(), screen.bottom() - 4);
    beam.lineTo(projector.right() - 2, projector.center().y() + h * 0.03);
    beam.closeSubpath();
    QLinearGradient light(projector.topRight(), screen.topLeft());
    light.setColorAt(0, QColor(255, 236, 170, 220));
    light.setColorAt(1, QColor(255, 236, 170, 40));
    p.setBrush(light);
    p.drawPath(beam);

    p.setPen(QPen(QColor(0x8a, 0x96, 0xa6), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(screen, 4, 4);
    p.drawLine(QPointF(screen.center().x(), screen.bottom()), QPointF(screen.center().x(), h * 0.9));
    p.drawLine(QPointF(screen.center().x() - h * 0.12, h * 0.9), QPointF(screen.center().x() + h * 0.12, h * 0.9));

    const qreal gap = screen.width() * 0.04;
    // Three frames and four gaps fill the screen's width. On a screen 250 wide the gap is 10 and a
    // frame 70, so the frames start 10, 90 and 170 from the left edge and the last leaves 10 free.
    const qreal frameWidth = (screen.width() - gap * 4) / 3;
    for (int i = 0; i < 3; ++i) {
        const QRectF frame(screen.left() + gap + i * (frameWidth + gap), screen.top() + screen.height() * 0.22,
                           frameWidth, screen.height() * 0.56);
        Photo(p, frame);
    }

    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(0x5a, 0x66, 0x78));
    p.drawRoundedRect(projector, 5, 5);
    p.setBrush(QColor(0xf6, 0xe8, 0xb0));
    p.drawEllipse(QPointF(projector.right() - h * 0.07, projector.center().y()), h * 0.055, h * 0.055);
    p.setBrush(kInk);
    p.drawRect(QRectF(projector.left() + h * 0.05, projector.bottom(), h * 0.03, h * 0.06));
    p.drawRect(QRectF(projector.right() - h * 0.1, projector.bottom(), h * 0.03, h * 0.06));
    return pixmap;
}

QImage Artwork::ApplicationIconImage(int side)
{
    // A QImage, not a pixmap: the build draws the installed icons without a display.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the icon does not cover its whole square.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto the image: a side of 48 doubles each unit. The side must be
    // positive, as an image without pixels cannot be painted on.
    p.scale(side / 24.0, side / 24.0);
    PaintApplicationIcon(p);
    p.end();
    return image;
}

void Artwork::PaintApplicationIcon(QPainter& painter)
{
    // Sets neither scale nor antialiasing and does not save the painter's state, so the caller
    // prepares the painter first and finds its pen and brush changed afterwards.
    Screen(painter);
}

QIcon Artwork::ApplicationIcon()
{
    QIcon icon;
    // Each size is drawn afresh instead of being scaled from one image. Unlike
    // ApplicationIconImage, this needs a running QGuiApplication, because it makes pixmaps.
    for (int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(ApplicationIconImage(side)));
    return icon;
}

QPixmap Artwork::AboutBackground(QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, size.width(), size.height());
    // Covers the whole plate, so no transparent fill is needed before it.
    p.fillRect(all, kSilver);

    // Light falls from the top onto the upper half and fades into the silver at the middle.
    QLinearGradient light(all.topLeft(), QPointF(0, all.height() / 2));
    light.setColorAt(0, QColor(0xf2, 0xf5, 0xfa));
    // Ending in the same silver as the fill below hides the seam at half height.
    light.setColorAt(1, kSilver);
    p.fillRect(QRectF(0, 0, all.width(), all.height() / 2), light);
    QPainterPath beam;
    beam.moveTo(all.width() * 0.38, 0);
    beam.lineTo(all.width() * 0.62, 0);
    beam.lineTo(all.width() * 0.86, all.height() / 2);
    beam.lineTo(all.width() * 0.14, all.height() / 2);
    beam.closeSubpath();
    QLinearGradient beamFade(all.topLeft(), QPointF(0, all.height() / 2));
    beamFade.setColorAt(0, QColor(255, 244, 205, 150));
    // The beam widens from 24% of the width at the top to 72% at the middle, where it has faded to
    // nothing and so shows no lower edge.
    beamFade.setColorAt(1, QColor(255, 244, 205, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(beamFade);
    p.drawPath(beam);

    // A raised edge.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::white);
    p.drawLine(0, 0, size.width() - 1, 0);
    p.drawLine(0, 0, 0, size.height() - 1);
    // The dark lines come after the white ones and take the two corners they share, top right and
    // bottom left. Without antialiasing the lines stay crisp on whole coordinates.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(size.width() - 1, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    return pixmap;
}

QPixmap Artwork::AboutLogo(const QString& name, qreal devicePixelRatio)
{
    QFont font;
    font.setPixelSize(18);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int icon = 32;
    const int spacing = 8;
    // The name is measured in the font it is drawn with. A name 100 wide gives 32 + 8 + 100 + 2 =
    // 142, which leaves the text 2 units to spare. The height follows the taller of icon and font.
    const QSize size(icon + spacing + metrics.horizontalAdvance(name) + 2, std::max(icon, metrics.height()));
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shift and scale apply to the icon only; without the restore the name would be drawn 32 /
    // 24 times too large and out of place.
    p.save();
    p.translate(0, (size.height() - icon) / 2.0);
    p.scale(icon / 24.0, icon / 24.0);
    Screen(p);
    p.restore();
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRect(icon + spacing, 0, size.width() - icon - spacing, size.height()), Qt::AlignLeft | Qt::AlignVCenter,
               name);
    return pixmap;
}

QPixmap Artwork::AboutRule(int width, qreal devicePixelRatio)
{
    // At least one unit wide, because a pixmap without width is null and a painter cannot open on
    // it.
    QPixmap pixmap(QSize(std::max(width, 1), 2) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&pixmap);
    // Dark above white makes the line look cut into the surface, the reverse of the plate's raised
    // edge, which is white at the top.
    p.fillRect(QRectF(0, 0, width, 1), QColor(0x80, 0x80, 0x80));
    p.fillRect(QRectF(0, 1, width, 1), Qt::white);
    return pixmap;
}
