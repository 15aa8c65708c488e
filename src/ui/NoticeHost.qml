import QtQuick
import Tavrin

// Where the notices of the queue appear: a floating dark pill at the bottom of the window.
Item {
    id: host

    readonly property string text: Notices.current
    // The last text, kept while the pill fades out.
    property string shownText

    onTextChanged: if (text.length > 0) shownText = text

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: pill.height + 24
    z: 1000

    Rectangle {
        id: pill
        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(host.width - 32, Math.max(280, label.implicitWidth + 40))
        height: label.implicitHeight + 28
        radius: Tav.controlRadius
        color: Tav.snackFill
        opacity: host.text.length > 0 ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: label
            objectName: "noticeText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            text: host.shownText
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        TapHandler {
            onTapped: Notices.dismiss()
        }
    }
}
