import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Tavrin

// A quiet action: a label at weight 600 in `textColor` (primary unless given), radius 10.
Button {
    id: control

    property color textColor: TavrinTheme.scheme.primary

    flat: true
    topInset: 0
    bottomInset: 0
    implicitHeight: 40
    font.pixelSize: 14
    font.capitalization: Font.MixedCase
    font.weight: Font.DemiBold
    Material.elevation: 0

    contentItem: Text {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.textColor
        opacity: control.enabled ? 1 : 0.5
    }

    background: Item {
        implicitWidth: 48
        implicitHeight: 40

        Ripple {
            clip: true
            clipRadius: Tav.textButtonRadius
            width: parent.width
            height: parent.height
            pressed: control.pressed
            anchor: control
            active: control.down || control.visualFocus || control.hovered
            color: control.Material.rippleColor
        }
    }
}
