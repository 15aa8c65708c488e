import QtQuick
import QtQuick.Layouts
import Tavrin

// The empty or failed state of a list: an icon in a tinted disc, a title, a subtitle and, when
// given, an action (a button) below.
ColumnLayout {
    id: hint

    // A Material Icons glyph name.
    property string icon
    property string title
    property string subtitle
    // The optional action; place one button here.
    default property alias action: actionHolder.data

    spacing: 0

    Item {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 68
        Layout.preferredHeight: 68

        SoftShadow {
            radius: 34
            offsetYOverride: 6
            blur: 16
            color: Tav.alpha(TavrinTheme.scheme.primary, 0.12)
        }

        Rectangle {
            objectName: "emptyHintDisc"
            anchors.fill: parent
            radius: 34
            color: Tav.alpha(TavrinTheme.scheme.primaryContainer, 0.6)
        }

        TavIcon {
            anchors.centerIn: parent
            name: hint.icon
            size: 34
            color: TavrinTheme.scheme.primary
        }
    }

    Text {
        objectName: "emptyHintTitle"
        Layout.fillWidth: true
        Layout.topMargin: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: hint.title
        // Title medium, at weight 600.
        font.pixelSize: TavrinTheme.type.titleMedium.pixelSize
        font.letterSpacing: TavrinTheme.type.titleMedium.letterSpacing
        font.weight: Font.DemiBold
        color: TavrinTheme.scheme.onSurface
    }

    Text {
        objectName: "emptyHintSubtitle"
        Layout.fillWidth: true
        Layout.topMargin: 6
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: hint.subtitle
        font: TavrinTheme.type.bodyMedium
        color: TavrinTheme.scheme.onSurfaceVariant
    }

    Item {
        id: actionHolder
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: children.length > 0 ? 18 : 0
        Layout.preferredWidth: childrenRect.width
        Layout.preferredHeight: childrenRect.height
        visible: children.length > 0
    }
}
