import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin

// A modal dialog in the product's look: the card colour, radius 26, no elevation; a tap outside
// closes it (a cancel).
Dialog {
    id: dialog

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    padding: 24
    topPadding: 8
    Material.elevation: 0
    Material.background: TavrinTheme.scheme.surfaceContainerLowest
    Material.foreground: TavrinTheme.scheme.onSurface

    background: Rectangle {
        radius: Tav.dialogRadius
        color: TavrinTheme.scheme.surfaceContainerLowest
    }

    header: Text {
        visible: dialog.title.length > 0
        text: dialog.title
        padding: 24
        bottomPadding: 8
        wrapMode: Text.Wrap
        font.pixelSize: 20
        font.weight: Font.Bold
        color: TavrinTheme.scheme.onSurface
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.4)
    }
}
