#pragma once

#include <QQuickPaintedItem>
#include <QVariantList>

// A rounded rectangle filled with a linear gradient from its top left to its bottom right corner
// (the brand and gold surfaces). Stops are given as a list of {position, color}.
class DiagonalGradient : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList stops READ stops WRITE setStops NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)

public:
    explicit DiagonalGradient(QQuickItem *parent = nullptr);

    QVariantList stops() const { return m_stops; }
    void setStops(const QVariantList &stops);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void appearanceChanged();

private:
    QVariantList m_stops;
    qreal m_radius = 0;
};
