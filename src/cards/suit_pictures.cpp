/*
 * Draws the suit symbols as vector paths and paints them into small pixmaps. suitPicture() picks
 * the colour and fills the path that shape() returns; shape() builds spades from the same heart()
 * outline as hearts, and shares stem() between spades and clubs.
 */
#include "suit_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace cards {
namespace {
constexpr int kWidth = 22;
constexpr int kHeight = 23;
constexpr QColor kRed(0xD0, 0x10, 0x10);

// A heart filling the box, point down.
QPainterPath heart(const QRectF &r)
{
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath p;
    // Starts at the notch and runs down the left side to the point, then back up the mirrored
    // right side.
    p.moveTo(r.left() + w / 2, r.top() + h * 0.28);
    // The control points lie up to 2% above the box, but the curve stays inside: halfway along it
    // is at 0.075 of the height.
    p.cubicTo(r.left() + w * 0.40, r.top() - h * 0.02, r.left(), r.top() + h * 0.02, r.left(),
              r.top() + h * 0.32);
    p.cubicTo(r.left(), r.top() + h * 0.58, r.left() + w * 0.32, r.top() + h * 0.74, r.left() + w / 2,
              r.bottom());
    p.cubicTo(r.left() + w * 0.68, r.top() + h * 0.74, r.right(), r.top() + h * 0.58, r.right(),
              r.top() + h * 0.32);
    p.cubicTo(r.right(), r.top() + h * 0.02, r.left() + w * 0.60, r.top() - h * 0.02, r.left() + w / 2,
              r.top() + h * 0.28);
    p.closeSubpath();
    return p;
}

// A point at the top that widens to twice halfWidth: (11, 8, 22, 4.5) ends between x = 6.5 and
// 15.5.
QPainterPath stem(qreal cx, qreal top, qreal bottom, qreal halfWidth)
{
    QPainterPath p;
    p.moveTo(cx, top);
    p.quadTo(cx + halfWidth * 0.2, bottom - 1, cx + halfWidth, bottom);
    p.lineTo(cx - halfWidth, bottom);
    p.quadTo(cx - halfWidth * 0.2, bottom - 1, cx, top);
    p.closeSubpath();
    return p;
}

QPainterPath shape(Suit suit)
{
    switch (suit) {
    case Suit::Hearts:
        return heart(QRectF(1, 2.5, 20, 18));
    case Suit::Diamonds: {
        QPainterPath p;
        p.moveTo(11, 1);
        p.quadTo(15, 7, 19.5, 11.5);
        p.quadTo(15, 16, 11, 22);
        p.quadTo(7, 16, 2.5, 11.5);
        p.quadTo(7, 7, 11, 1);
        p.closeSubpath();
        return p;
    }
    case Suit::Spades: {
        // A heart turned upside down, on a flared stem.
        QPainterPath body = heart(QRectF(0, 0, 20, 17));
        QTransform flip;
        // The scale applies to points first, then the translation, so y becomes 17.5 - y and the
        // heart's tip at 17 lands at 0.5.
        flip.translate(1, 17.5);
        flip.scale(1, -1);
        QPainterPath p = flip.map(body);
        // With the odd-even rule the overlap with the stem would be a hole. Winding fills it
        // because the flipped heart and the stem run in the same direction.
        p.setFillRule(Qt::WindingFill);
        p.addPath(stem(11, 8, 22, 4.5));
        return p.simplified();
    }
    case Suit::Clubs: {
        QPainterPath p;
        p.setFillRule(Qt::WindingFill);
        p.addEllipse(QPointF(11, 6), 5, 5);
        p.addEllipse(QPointF(5.7, 13.2), 5, 5);
        p.addEllipse(QPointF(16.3, 13.2), 5, 5);
        // Closes the gap the three circles leave in the middle, around (11, 12).
        p.addRect(QRectF(9, 8, 4, 6));
        p.addPath(stem(11, 11, 22, 4.5));
        return p.simplified();
    }
    }
    return {};
}
} // namespace

QPixmap suitPicture(Suit suit)
{
    QPixmap picture(kWidth, kHeight);
    // A new pixmap's content is undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool red = suit == Suit::Hearts || suit == Suit::Diamonds;
    painter.setBrush(red ? kRed : QColor(Qt::black));
    painter.drawPath(shape(suit));
    return picture;
}

} // namespace cards
