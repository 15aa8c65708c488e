import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin

// A text input in the product's look: filled with the card colour, outlined with radius 14
// (outline-variant, primary at 1.6 when focused, the error colour when `error` is set), a leading
// icon, a label that floats onto the outline once the field has focus or text, and an optional
// hint line below. `trailing` takes a small control such as an eye button.
FocusScope {
    id: root

    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias field: input
    property string label
    property string hint
    // A Material Icons glyph name; empty for none.
    property string leadingIcon
    property bool error: false
    property alias trailing: trailingHolder.data

    signal accepted()

    implicitWidth: 320
    implicitHeight: box.height + (hintText.visible ? hintText.implicitHeight + 6 : 0)

    Item {
        id: box
        width: parent.width
        height: 56

        Rectangle {
            id: outline
            objectName: "fieldOutline"
            anchors.fill: parent
            radius: Tav.controlRadius
            color: TavrinTheme.scheme.surfaceContainerLowest
            border.width: input.activeFocus ? 1.6 : 1
            border.color: root.error ? TavrinTheme.scheme.error
                : input.activeFocus ? TavrinTheme.scheme.primary : TavrinTheme.scheme.outlineVariant
        }

        TavIcon {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: root.leadingIcon.length > 0
            name: root.leadingIcon
            size: 22
            color: TavrinTheme.scheme.onSurfaceVariant
        }

        TextField {
            id: input
            objectName: root.objectName.length > 0 ? root.objectName + "Input" : ""
            focus: true
            anchors.left: leading.visible ? leading.right : parent.left
            anchors.leftMargin: leading.visible ? 10 : 16
            anchors.right: trailingHolder.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            topPadding: 16
            bottomPadding: 4
            leftPadding: 0
            rightPadding: 0
            background: null
            color: TavrinTheme.scheme.onSurface
            selectionColor: Tav.alpha(TavrinTheme.scheme.primary, 0.3)
            selectedTextColor: TavrinTheme.scheme.onSurface
            font.pixelSize: 16
            passwordCharacter: "•"
            Material.accent: TavrinTheme.scheme.primary
            onAccepted: root.accepted()
        }

        // The label: inside the field while it is empty and unfocused, above the text otherwise.
        Text {
            id: floating
            readonly property bool up: input.activeFocus || input.text.length > 0
            x: input.x
            y: up ? 7 : (box.height - height) / 2
            text: root.label
            font.pixelSize: up ? 12 : 16
            color: root.error ? TavrinTheme.scheme.error
                : input.activeFocus ? TavrinTheme.scheme.primary : TavrinTheme.scheme.onSurfaceVariant
            Behavior on y { NumberAnimation { duration: 120 } }
            Behavior on font.pixelSize { NumberAnimation { duration: 120 } }
        }

        Item {
            id: trailingHolder
            anchors.right: parent.right
            anchors.rightMargin: children.length > 0 ? 6 : 10
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Text {
        id: hintText
        objectName: "fieldHint"
        anchors.top: box.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        visible: root.hint.length > 0
        text: root.hint
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: TavrinTheme.scheme.onSurfaceVariant
    }
}
