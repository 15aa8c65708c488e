import QtQuick
import QtQuick.Controls.Material.impl
import Tavrin

// Tav.softShadow drawn under a rounded shape of the parent's size: place it first among the
// parent's children, with the shape's corner radius.
BoxShadow {
    property real radius: 0
    property real offsetYOverride: Tav.softShadow.offsetY
    property real blur: Tav.softShadow.blur

    offsetY: offsetYOverride
    blurRadius: blur
    color: Tav.softShadow.color
    cornerRadius: blur + radius
}
