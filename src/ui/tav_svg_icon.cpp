/*
 * A QML icon that first checks whether its name maps to an existing icon resource. It then paints
 * the icon through SvgIcon::render at the window's device pixel size, centred in a square of the
 * item's shorter side. The rendered image is cached, and redraw discards it whenever the name,
 * size, colour, screen scale or window changes.
 */
#include "tav_svg_icon.h"

#include "svg_icon.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>

TavSvgIcon::TavSvgIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
}

void TavSvgIcon::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    const QString path = SvgIcon::pathOf(name);
    // Only existence is checked here, so a file that fails to parse still reads as ready but
    // paints nothing.
    const bool ready = !path.isEmpty() && QFile::exists(path);
    Q_EMIT nameChanged();
    if (ready != m_ready) {
        m_ready = ready;
        Q_EMIT readyChanged();
    }
    redraw();
}

void TavSvgIcon::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    redraw();
}

void TavSvgIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    redraw();
}

void TavSvgIcon::redraw()
{
    m_image = QImage();
    update();
}

void TavSvgIcon::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Another screen may have another scale.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        redraw();
    QQuickPaintedItem::itemChange(change, value);
}

void TavSvgIcon::paint(QPainter *painter)
{
    const qreal side = qMin(width(), height());
    if (side <= 0 || !m_ready)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // For example, a 24-pixel side at a ratio of 1.5 renders 36 by 36 device pixels, and a cached
    // image of another width forces a new render.
    const int pixels = qRound(side * dpr);
    if (m_image.isNull() || m_image.width() != pixels)
        m_image = SvgIcon::render(m_name, QSize(pixels, pixels), m_color);
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // In a 40 by 24 item, the 24-pixel square sits 8 in from the left.
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_image);
}
