import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin

// The hidden developer dialog that points the client at another service instance. Its texts are
// the same in every interface language.
TavDialog {
    id: dialog
    objectName: "apiBaseEditor"

    readonly property ApiBaseEditorModel model: editor

    title: editor.title

    ApiBaseEditorModel {
        id: editor
        session: VpnApp.session
        onCloseRequested: dialog.close()
    }

    contentItem: Flickable {
        objectName: "apiBaseEditorContent"
        implicitHeight: Math.min(content.implicitHeight, 360)
        contentHeight: content.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            Text {
                objectName: "apiBaseCurrentLine"
                Layout.fillWidth: true
                text: editor.currentLine
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 13
                color: TavrinTheme.scheme.onSurfaceVariant
            }

            Text {
                objectName: "apiBaseDefaultLine"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: editor.defaultLine
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 13
                color: TavrinTheme.scheme.onSurfaceVariant
            }

            TavTextField {
                id: urlField
                objectName: "apiBaseField"
                Layout.fillWidth: true
                Layout.topMargin: 16
                label: editor.fieldLabel
                error: editor.error.length > 0
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                // The example shows once the label has moved up out of the way.
                field.placeholderText: field.activeFocus ? editor.fieldHint : ""
                Component.onCompleted: text = editor.text
                onTextChanged: editor.text = text
            }

            Text {
                objectName: "apiBaseError"
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.leftMargin: 16
                visible: editor.error.length > 0
                text: editor.error
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: TavrinTheme.scheme.error
            }

            Text {
                objectName: "apiBaseNote"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: editor.note
                wrapMode: Text.Wrap
                font.pixelSize: 12
                lineHeight: 1.2
                color: TavrinTheme.scheme.onSurfaceVariant
            }
        }
    }

    footer: Item {
        implicitHeight: actions.implicitHeight + 8 + 20

        RowLayout {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            anchors.topMargin: 8
            spacing: 4

            TavTextButton {
                objectName: "apiBaseClear"
                text: editor.clearLabel
                onClicked: editor.clear()
            }

            TavTextButton {
                objectName: "apiBaseCancel"
                text: editor.cancelLabel
                onClicked: dialog.close()
            }

            TavFilledButton {
                objectName: "apiBaseSave"
                Layout.leftMargin: 4
                text: editor.saveLabel
                onClicked: editor.save()
            }
        }
    }
}
