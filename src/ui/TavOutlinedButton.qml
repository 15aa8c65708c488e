import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Tavrin

// A secondary action: at least 48 by 48, radius 14, outlined in outline-variant, label 15 at 600.
Button {
    id: control

    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 48
    topInset: 0
    bottomInset: 0
    leftPadding: 18
    rightPadding: 18
    flat: true
    font.pixelSize: 15
    font.capitalization: Font.MixedCase
    font.weight: Font.DemiBold
    Material.elevation: 0

    contentItem: Text {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: TavrinTheme.scheme.primary
        opacity: control.enabled ? 1 : 0.5
    }

    background: Rectangle {
        implicitWidth: 48
        implicitHeight: 48
        radius: Tav.controlRadius
        color: "transparent"
        border.width: 1
        border.color: TavrinTheme.scheme.outlineVariant

        Ripple {
            clip: true
            clipRadius: Tav.controlRadius
            width: parent.width
            height: parent.height
            pressed: control.pressed
            anchor: control
            active: control.down || control.visualFocus || control.hovered
            color: control.Material.rippleColor
        }
    }
}
