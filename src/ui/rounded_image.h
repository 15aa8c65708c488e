#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

// An image scaled to the item and clipped to a rectangle with rounded corners, each corner with
// its own radius. `ready` tells whether the image could be loaded, so that a caller can draw
// something else in its place.
class RoundedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY sourceChanged)
    Q_PROPERTY(qreal topLeftRadius MEMBER m_topLeft WRITE setTopLeftRadius NOTIFY radiiChanged)
    Q_PROPERTY(qreal topRightRadius MEMBER m_topRight WRITE setTopRightRadius NOTIFY radiiChanged)
    Q_PROPERTY(qreal bottomRightRadius MEMBER m_bottomRight WRITE setBottomRightRadius NOTIFY radiiChanged)
    Q_PROPERTY(qreal bottomLeftRadius MEMBER m_bottomLeft WRITE setBottomLeftRadius NOTIFY radiiChanged)

public:
    explicit RoundedImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool ready() const { return !m_image.isNull(); }

    void setTopLeftRadius(qreal r) { setRadius(m_topLeft, r); }
    void setTopRightRadius(qreal r) { setRadius(m_topRight, r); }
    void setBottomRightRadius(qreal r) { setRadius(m_bottomRight, r); }
    void setBottomLeftRadius(qreal r) { setRadius(m_bottomLeft, r); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void radiiChanged();

private:
    void setRadius(qreal &member, qreal value);

    QUrl m_source;
    QImage m_image;
    qreal m_topLeft = 0;
    qreal m_topRight = 0;
    qreal m_bottomRight = 0;
    qreal m_bottomLeft = 0;
};
