/*
 * Fills an image list with toolbar icons, taking each from the desktop theme by name or, failing
 * that, from a small vector drawing. LoadListFrameImages holds a table whose row order is the
 * image order, and each row pairs a theme name with a drawing callable. drawn() runs that callable
 * on a fresh 16 x 16 painter, so a drawing may leave pen, brush, font or transform changed without
 * touching the next icon. The shape helpers set the pen they need and do not restore it, which
 * some rows use to go on drawing in the same style.
 */
#include "ListFrameImages.h"

#include "TImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Draw = std::function<void(QPainter &)>;

// The drawn icons keep to a few shapes so that they read at 16 x 16.
void page(QPainter &p, const QColor &fill = QColor(0xFF, 0xFF, 0xFF))
{
    // A pen one unit wide on half coordinates covers exactly one row or column of pixels, so the
    // straight edges stay sharp under antialiasing.
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(fill);
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(9.5, 1.5);
    path.lineTo(12.5, 4.5);
    path.lineTo(12.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.drawPath(path);
    // These two lines draw the folded corner inside the slanted edge that the path left at the top
    // right.
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
}

// The round caps reach 1.1 beyond the box: the box from 3.5 to 12.5 gives strokes from 2.4 to
// 13.6, so a box needs that margin to the pixmap's edge.
void cross(QPainter &p, const QColor &color, const QRectF &box)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void check(QPainter &p, const QColor &color)
{
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12), QPointF(13.5, 3.5)}));
}

// Draws the shaft and then two barbs of length 4 that start at `to`, each 40 degrees off the
// shaft.
void arrow(QPainter &p, const QColor &color, QPointF from, QPointF to)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The line runs from the tip back to the tail, so its copies start at the tip. For an arrow
    // from (8, 14) up to (8, 2) its angle is 270, and the barbs at 310 and 230 end near (10.6,
    // 5.1) and (5.4, 5.1).
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(4);
    a.setAngle(line.angle() + 40);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 40);
    p.drawLine(a);
    p.drawLine(b);
}

void magnifier(QPainter &p, const QColor &glass)
{
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.6));
    p.setBrush(glass);
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(0x6B, 0x4A, 0x1F), 2.6, Qt::SolidLine, Qt::RoundCap));
    // The handle starts just outside the rim, and its round cap closes the gap.
    p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
}

void letter(QPainter &p, const QString &text, const QColor &color)
{
    // The size is in pixels so that the letter fits the 16 x 16 icon whatever the screen's
    // resolution. The box below starts at y = 4, which centres the text on (8, 10), clear of a
    // page's folded corner.
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(0, 4, 16, 12), Qt::AlignCenter, text);
}

void printer(QPainter &p)
{
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(0x9A, 0xA4, 0xB0));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    // Drawn last so that the printed sheet lies over the body's lower edge.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

void pencil(QPainter &p)
{
    page(p);
    p.setPen(QPen(QColor(0xE0, 0x9A, 0x1A), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6, 12), QPointF(13, 5));
    // The short dark stroke ends at (6, 12), where the coloured one begins, and so forms the
    // pencil's point.
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    p.drawLine(QPointF(4.5, 13.5), QPointF(6, 12));
}

void circularArrow(QPainter &p, const QColor &color, bool clockwise)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, and a
    // negative span runs clockwise. The clockwise arc goes from 100 degrees to nine o'clock and
    // leaves a gap at the upper left; the other mirrors it, from 80 degrees to three o'clock.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), clockwise ? 100 * 16 : 80 * 16, clockwise ? -280 * 16 : 280 * 16);
    // This is the middle of the arrowhead's base; the sharp corner lies 3 further along, at x = 10
    // for clockwise and x = 6 otherwise.
    const QPointF tip = clockwise ? QPointF(7, 2.5) : QPointF(9, 2.5);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({tip + QPointF(clockwise ? 3 : -3, 0), tip + QPointF(0, -3), tip + QPointF(0, 3)}));
}

void sheet(QPainter &p)
{
    p.setPen(QPen(QColor(0x1D, 0x6F, 0x42), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(0x1D, 0x6F, 0x42));
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    // The column lines start at 5.5, the lower edge of the filled heading band.
    p.drawLine(QPointF(6, 5.5), QPointF(6, 13.5));
    p.drawLine(QPointF(10, 5.5), QPointF(10, 13.5));
    p.drawLine(QPointF(1.5, 9.5), QPointF(14.5, 9.5));
}

QIcon drawn(const Draw &draw)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined, so it must be cleared before drawing; what a shape
    // leaves uncovered stays transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting has to end before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

// One row of the icon table: the theme's name for the icon and the drawing used when the theme
// lacks it.
struct Entry
{
    const char16_t *theme;
    Draw draw;
};

} // namespace

void LoadListFrameImages(TImageList &images)
{
    const QColor red(0xD0, 0x21, 0x21);
    const QColor green(0x2E, 0x8B, 0x3A);
    const QColor blue(0x1F, 0x5F, 0xBF);
    // The rows must stay in the order of the ListFrameImage constants, for example edit-undo at 6
    // and dialog-cancel at 29. One row too many does not compile, but a missing row leaves an
    // empty `draw` at the end, which throws when drawn() calls it. A new icon therefore needs a
    // row and a higher Count together.
    const Entry entries[ListFrameImage::Count] = {
        {u"document-print", printer},
        {u"document-open", [](QPainter &p) { page(p, QColor(0xFF, 0xF1, 0xB8)); }},
        {u"document-new",
         [](QPainter &p) {
             page(p);
             letter(p, u"+"_s, QColor(0x2E, 0x8B, 0x3A));
         }},
        {u"document-edit", pencil},
        {u"edit-delete", [red](QPainter &p) { cross(p, red, QRectF(3.5, 3.5, 9, 9)); }},
        {u"document-save",
         [blue](QPainter &p) {
             p.setPen(QPen(blue.darker(), 1));
             p.setBrush(blue);
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 2.5, 7, 4));
         }},
        {u"edit-undo", [blue](QPainter &p) { circularArrow(p, blue, false); }},
        {u"edit-copy",
         [](QPainter &p) {
             p.translate(-1, -1);
             page(p);
             // Translations add up: the first page sits at (-1, -1) and this one at (2, 1),
             // covering part of the first.
             p.translate(3, 2);
             page(p);
         }},
        {u"edit-cut",
         [](QPainter &p) {
             p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.5));
             p.drawLine(QPointF(4, 2), QPointF(11, 11));
             p.drawLine(QPointF(12, 2), QPointF(5, 11));
             // No brush has been set on this fresh painter, so the handles come out as open rings.
             p.drawEllipse(QRectF(2, 10, 4, 4));
             p.drawEllipse(QRectF(10, 10, 4, 4));
         }},
        {u"edit-paste",
         [](QPainter &p) {
             p.setPen(QPen(QColor(0x6B, 0x4A, 0x1F), 1));
             p.setBrush(QColor(0xC8, 0x9B, 0x5A));
             p.drawRect(QRectF(2.5, 2.5, 9, 12));
             // Shifts the page to the lower right so that the board behind it shows at the left
             // and top.
             p.translate(3, 1);
             page(p);
         }},
        {u"go-up", [green](QPainter &p) { arrow(p, green, QPointF(8, 14), QPointF(8, 2)); }},
        {u"view-refresh", [green](QPainter &p) { circularArrow(p, green, true); }},
        {u"window-close",
         [red](QPainter &p) {
             p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
             p.setBrush(QColor(0xEE, 0xEE, 0xEE));
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             cross(p, red, QRectF(5, 5, 6, 6));
         }},
        {u"go-down", [green](QPainter &p) { arrow(p, green, QPointF(8, 2), QPointF(8, 14)); }},
        {u"go-first",
         [blue](QPainter &p) {
             arrow(p, blue, QPointF(14, 8), QPointF(5, 8));
             // Uses the pen that arrow() left behind, so the bar matches the arrow, which stops at
             // x = 5 to leave it room.
             p.drawLine(QPointF(2.5, 3), QPointF(2.5, 13));
         }},
        {u"go-last",
         [blue](QPainter &p) {
             arrow(p, blue, QPointF(2, 8), QPointF(11, 8));
             p.drawLine(QPointF(13.5, 3), QPointF(13.5, 13));
         }},
        {u"go-previous", [blue](QPainter &p) { arrow(p, blue, QPointF(14, 8), QPointF(2, 8)); }},
        {u"document-import",
         [green](QPainter &p) {
             sheet(p);
             // Points into the sheet; the x-office-spreadsheet row draws the same line outward.
             arrow(p, green, QPointF(15, 1), QPointF(8, 8));
         }},
        {u"go-next", [blue](QPainter &p) { arrow(p, blue, QPointF(2, 8), QPointF(14, 8)); }},
        {u"document-preview",
         [](QPainter &p) {
             page(p);
             // Scaling comes first, so the shift of 6 counts as 4.2 pixels. The glass, from 2 to
             // 10 in its own units, then covers 5.6 to 11.2 and the page stays visible around it.
             p.scale(0.7, 0.7);
             p.translate(6, 6);
             magnifier(p, QColor(0xCF, 0xE8, 0xFF));
         }},
        {u"help-contents",
         [blue](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawEllipse(QRectF(1, 1, 14, 14));
             letter(p, u"?"_s, Qt::white);
         }},
        {u"edit-find", [](QPainter &p) { magnifier(p, QColor(0xCF, 0xE8, 0xFF)); }},
        {u"x-office-spreadsheet",
         [green](QPainter &p) {
             sheet(p);
             arrow(p, green, QPointF(8, 8), QPointF(15, 1));
         }},
        {u"document-save-as",
         [blue](QPainter &p) {
             p.setPen(QPen(blue.darker(), 1));
             p.setBrush(blue);
             p.drawRect(QRectF(2.5, 2.5, 11, 11));
             letter(p, u"A"_s, Qt::white);
         }},
        {u"list-add",
         [green](QPainter &p) {
             p.setPen(QPen(green, 2.4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(8, 3), QPointF(8, 13));
             p.drawLine(QPointF(3, 8), QPointF(13, 8));
         }},
        {u"dialog-ok-apply", [green](QPainter &p) { check(p, green); }},
        {u"list-remove",
         [red](QPainter &p) {
             p.setPen(QPen(red, 2.4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(3, 8), QPointF(13, 8));
         }},
        {u"system-run",
         [](QPainter &p) {
             p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2.5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
             p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
             for (int i = 0; i < 8; ++i) {
                 // Each spoke is measured from the centre (8, 8), but only its part between radius
                 // 5.5 and 7.5 is drawn, as a tooth on the ring. For i = 0 that is the line from
                 // (13.5, 8) to (15.5, 8).
                 const QLineF spoke = QLineF::fromPolar(7.5, i * 45).translated(8, 8);
                 p.drawLine(QLineF(QLineF::fromPolar(5.5, i * 45).translated(8, 8).p2(), spoke.p2()));
             }
         }},
        {u"dialog-information",
         [blue](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawEllipse(QRectF(1, 1, 14, 14));
             letter(p, u"i"_s, Qt::white);
         }},
        {u"dialog-cancel",
         [green, red](QPainter &p) {
             check(p, green);
             // Drawn after the check mark so that the small cross lies over its lower right.
             cross(p, red, QRectF(8.5, 8.5, 5, 5));
         }},
    };
    // The fallback is an argument of fromTheme, so each icon is drawn even when the theme supplies
    // it.
    for (const Entry &entry : entries)
        images.Add(QIcon::fromTheme(QString::fromUtf16(entry.theme), drawn(entry.draw)));
}
