import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin

// A modal sheet that rises from the bottom of the window: the card colour, top corners rounded
// at 26, bottom corners square.
Drawer {
    id: sheet

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 400
    topPadding: 12
    Material.elevation: 0

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: Tav.dialogRadius
            color: TavrinTheme.scheme.surfaceContainerLowest
        }
        // Squares off the bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.height, Tav.dialogRadius)
            color: TavrinTheme.scheme.surfaceContainerLowest
        }
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.4)
    }
}
