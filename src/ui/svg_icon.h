#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// The icons built into the program as SVG files (assets/icons), each named by its form and glyph:
// "outlined/bolt", "round/settings". They are drawn in one colour, so that one file serves every
// theme.
namespace SvgIcon {

// The resource path of the icon `name`; empty when the name is not of the form above.
QString pathOf(const QString &name);

// The icon `name` filling `pixels` (its aspect kept, centred), every pixel it covers in `color`
// with the icon's coverage multiplied into the alpha. A null image when there is no such icon or
// the size is empty.
QImage render(const QString &name, const QSize &pixels, const QColor &color);

} // namespace SvgIcon
