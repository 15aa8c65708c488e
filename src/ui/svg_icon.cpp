#include "svg_icon.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

QString SvgIcon::pathOf(const QString &name)
{
    // Lower-case words joined by slashes: a name never climbs out of the icon folder.
    static const QRegularExpression wellFormed(QStringLiteral("^[a-z0-9_]+(/[a-z0-9_]+)*$"));
    if (!wellFormed.match(name).hasMatch())
        return {};
    return QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
}

QImage SvgIcon::render(const QString &name, const QSize &pixels, const QColor &color)
{
    if (pixels.isEmpty())
        return {};
    const QString path = pathOf(name);
    // Checked first: the renderer would warn about a missing file on every paint.
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return {};
    svg.setAspectRatioMode(Qt::KeepAspectRatio);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // The shapes' own colour (black in the files) gives way to the wanted one; their edges'
    // coverage stays in the alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return image;
}
