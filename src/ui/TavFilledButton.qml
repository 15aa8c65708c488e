import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Tavrin

// The main action of a form: at least 48 wide and 52 high, radius 14, a bold label; filled with
// the primary colour, or with `gradient` (such as Tav.brandGradient) when one is given. While
// `busy`, a small white progress ring stands in for the label and the button does nothing.
Button {
    id: control

    property var gradient: null
    property bool busy: false
    readonly property bool hasGradient: gradient !== null && gradient !== undefined

    enabled: !busy
    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 52
    topInset: 0
    bottomInset: 0
    leftPadding: 20
    rightPadding: 20
    font.pixelSize: 16
    font.capitalization: Font.MixedCase
    font.weight: Font.Bold
    Material.elevation: 0

    contentItem: Item {
        implicitWidth: spinner.visible ? spinner.width : label.implicitWidth
        implicitHeight: label.implicitHeight

        Text {
            id: label
            anchors.centerIn: parent
            visible: !control.busy
            text: control.text
            font: control.font
            color: control.hasGradient ? "white" : TavrinTheme.scheme.onPrimary
            opacity: control.enabled ? 1 : 0.6
        }

        BusyIndicator {
            id: spinner
            objectName: "buttonBusy"
            anchors.centerIn: parent
            visible: control.busy
            running: control.busy
            width: 24
            height: 24
            Material.accent: "white"
        }
    }

    background: Item {
        implicitWidth: 48
        implicitHeight: 52

        Rectangle {
            anchors.fill: parent
            radius: Tav.controlRadius
            visible: !control.hasGradient
            color: TavrinTheme.scheme.primary
            opacity: control.enabled || control.busy ? 1 : 0.5
        }

        DiagonalGradient {
            anchors.fill: parent
            radius: Tav.controlRadius
            visible: control.hasGradient
            stops: control.hasGradient ? control.gradient : []
            opacity: control.enabled || control.busy ? 1 : 0.5
        }

        Ripple {
            clip: true
            clipRadius: Tav.controlRadius
            width: parent.width
            height: parent.height
            pressed: control.pressed
            anchor: control
            active: control.down || control.visualFocus || control.hovered
            color: Qt.rgba(1, 1, 1, 0.18)
        }
    }
}
