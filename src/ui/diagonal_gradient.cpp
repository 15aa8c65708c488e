/*
 * A QML item that paints its whole box as one rounded rectangle filled with a gradient from top
 * left to bottom right. It repaints whenever the stops or the radius change.
 */
#include "diagonal_gradient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

DiagonalGradient::DiagonalGradient(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DiagonalGradient::setStops(const QVariantList &stops)
{
    if (stops == m_stops)
        return;
    m_stops = stops;
    Q_EMIT appearanceChanged();
    update();
}

void DiagonalGradient::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT appearanceChanged();
    update();
}

void DiagonalGradient::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    for (const QVariant &stop : std::as_const(m_stops)) {
        const QVariantMap entry = stop.toMap();
        // Each stop is a map with "position" and "color"; a missing position reads as 0.
        gradient.setColorAt(entry.value(QStringLiteral("position")).toReal(),
                            entry.value(QStringLiteral("color")).value<QColor>());
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    // The radius is capped at half the shorter side: a 100 by 40 item with radius 30 uses 20.
    const qreal r = qMin(m_radius, qMin(box.width(), box.height()) / 2);
    painter->drawRoundedRect(box, r, r);
}
