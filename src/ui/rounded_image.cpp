/*
 * A QML item that loads an image synchronously from a qrc URL, a file URL or other text and paints
 * it stretched to the item's box. The image is clipped to a path whose four corners each have
 * their own radius. All four radius setters go through one setRadius, which emits radiiChanged and
 * repaints.
 */
#include "rounded_image.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// qrc:/x and :/x name the same resource; file URLs name local files.
QString pathOf(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    // Anything else, such as ":/x", is handed to QImage as text.
    return url.toString();
}

// A rectangle with each corner rounded by its own radius.
QPainterPath roundedRect(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl)
{
    // Each radius is clamped between 0 and half the shorter side: in an 80 by 60 box a radius of
    // 50 becomes 30 and -4 becomes 0.
    const qreal limit = qMin(r.width(), r.height()) / 2;
    tl = qBound<qreal>(0, tl, limit);
    tr = qBound<qreal>(0, tr, limit);
    br = qBound<qreal>(0, br, limit);
    bl = qBound<qreal>(0, bl, limit);
    QPainterPath path;
    // The path runs clockwise from the end of the top-left curve, and each corner arc sweeps a
    // quarter turn inside a square twice its radius.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

RoundedImage::RoundedImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // A failed load leaves a null image, so ready turns false and paint draws nothing.
    m_image = source.isEmpty() ? QImage() : QImage(pathOf(source));
    Q_EMIT sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal &member, qreal value)
{
    if (qFuzzyCompare(member, value))
        return;
    member = value;
    Q_EMIT radiiChanged();
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (m_image.isNull() || box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(roundedRect(box, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft));
    painter->drawImage(box, m_image);
}
