import QtQuick
import Tavrin

// A small pill: `filled` gives a `color` background with white text; otherwise `color` at 12 %
// behind text in `color`.
Item {
    id: tag

    property string text
    property color color: TavrinTheme.scheme.primary
    property bool filled: false

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6

    Rectangle {
        objectName: "tagPill"
        anchors.fill: parent
        radius: height / 2
        color: tag.filled ? tag.color : Tav.alpha(tag.color, 0.12)
    }

    Text {
        id: label
        objectName: "tagLabel"
        anchors.centerIn: parent
        text: tag.text
        color: tag.filled ? "white" : tag.color
        font.pixelSize: 11
        font.weight: Font.Bold
        lineHeight: 1.2
    }
}
