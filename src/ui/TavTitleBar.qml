import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin

// The title bar of a page: transparent, the title centred at 17 / 700 in on-surface, a back
// button at the left unless the page is embedded in the shell, and room for actions at the right.
Item {
    id: bar

    property string title
    property bool showBack: true
    property alias actions: actionsHolder.data

    signal backClicked()

    implicitWidth: 400
    implicitHeight: 56

    ToolButton {
        id: back
        objectName: "titleBarBack"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.showBack
        onClicked: bar.backClicked()
        contentItem: TavIcon {
            name: "arrow_back"
            size: 24
            color: TavrinTheme.scheme.onSurface
        }
    }

    Text {
        objectName: "titleBarTitle"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * Math.max(back.width, actionsHolder.width) - 24)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: bar.title
        font.pixelSize: 17
        font.weight: Font.Bold
        color: TavrinTheme.scheme.onSurface
    }

    Row {
        id: actionsHolder
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
