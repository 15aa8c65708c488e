#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// An icon of assets/icons in one colour, a square of `size`, drawn at the window's device pixel
// size so that it stays sharp on scaled screens. `name` is the form and glyph ("round/bolt");
// `ready` tells whether such an icon exists (an unknown name draws nothing).
class TavSvgIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit TavSvgIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool ready() const { return m_ready; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void sizeChanged();
    void colorChanged();
    void readyChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Drops the drawn picture and asks for a new one.
    void redraw();

    QString m_name;
    qreal m_size = 24;
    QColor m_color = Qt::black;
    bool m_ready = false;
    // The last picture, kept while name, colour and pixel size stay the same.
    QImage m_image;
};
